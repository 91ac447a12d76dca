#include "app/write_formats.h"

#include "execution/typed_write.h"
#include "results/value_encoding.h"

namespace {

QString RangeText(const QString& name) {
    const std::optional<WriteFormat> format = ParseWriteFormat(name);
    return format ? WriteRangeText(*format) : QString();
}

std::optional<QString> Refusal(int function, const TypedWrite& write) {
    ExecutorRequest request;
    request.function = function;
    request.writeAs = write.writeAs;
    request.writeValue = write.writeValue;
    const auto words = TypedWriteWords(request);
    if (const auto* refusal = words ? std::get_if<QString>(&*words) : nullptr)
        return *refusal;
    return std::nullopt;
}

std::optional<int> FormatRegisterCount(const QString& name, const QString& value) {
    const std::optional<WriteFormat> format = ParseWriteFormat(name);
    if (!format)
        return std::nullopt;
    return WriteRegisterCount(*format, value);
}

} // namespace

TWriteFormatCatalog ProgramWriteFormats() {
    TWriteFormatCatalog catalog;
    for (const WriteFormat& format : AllWriteFormats())
        catalog.names << WriteFormatName(format);
    catalog.rangeText = RangeText;
    catalog.refusal = Refusal;
    catalog.registerCount = FormatRegisterCount;
    return catalog;
}
