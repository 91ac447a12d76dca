#include "transfer/data_file.h"
#include "transfer/register_grid.h"
#include "transfer/register_transfer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>

namespace {

bool Marked(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
           bytes.startsWith("\xFE\xFF");
}

} // namespace

// Hand-edited or damaged data files: every load ends in a grid or a message. A grid that loaded
// is saved and loaded back unchanged, and "Send to plc" either plans one value per register
// line or refuses.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    DataFileContent file;
    try {
        file = ParseDataFileText(bytes);
    } catch (const DataFileError&) {
        return 0;
    }
    TRegisterGrid grid;
    grid.SetRows(file.rows);
    const auto checked = CheckSendGrid(grid);
    if (const SendPlan* plan = std::get_if<SendPlan>(&checked);
        plan && plan->values.size() != static_cast<std::size_t>(grid.RowCount() - 1))
        std::abort();
    // The code page holds every character a file without a byte order mark gives; a first cell
    // that starts with the bytes of one reads back in that encoding.
    const QByteArray written = DataFileText(file.rows);
    if (!Marked(bytes) && !Marked(written) && ParseDataFileText(written).rows != file.rows)
        std::abort();
    return 0;
}
