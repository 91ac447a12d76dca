#include "requests/request_file.h"

#include <cstddef>
#include <cstdint>

// Hand-edited or damaged request files: every load ends in records or a message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        for (const TRequestRecord& record : ParseRequestFile(content).records) {
            for (int field = 0; field < kRequestFieldCount; ++field)
                record.AsString(static_cast<RequestField>(field));
        }
    } catch (const RequestFileError&) {
    }
    return 0;
}
