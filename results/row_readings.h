#pragma once

#include "requests/request_record.h"
#include "results/value_encoding.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// How a request reads its rows beyond the table's fixed columns: where each value starts, its
// format, how many items it takes, a scale and a unit. A register map gives them on import; the
// result table shows every value in its own reading.

struct RowReading {
    int offset = 0; // from the request's first item
    // The value's format; none for coils and discrete inputs.
    std::optional<WriteFormat> format;
    int count = 1; // items: a multiple of the format's registers, several values in a row
    QString scale; // a decimal number with "." (an exponent allowed), or empty
    QString unit;

    bool operator==(const RowReading&) const = default;
};

// The declared field that keeps them: "OFFSET TYPE COUNT SCALE UNIT" per value, joined by "|",
// the type "bit" for coils and the scale "-" when there is none; the unit is the rest.
inline constexpr char kRowReadingsField[] = "MAP_ROWS";
inline constexpr char kRowReadingsDeclaration[] = "MAP_ROWS:$4000";
inline constexpr int kRowReadingsWidth = 4000;

QString RowReadingEntry(const RowReading& reading);
// None for an entry that is not of that shape.
std::optional<RowReading> ParseRowReadingEntry(const QString& entry);

// The readings a record keeps; entries that cannot be read are left out.
std::vector<RowReading> RecordRowReadings(const TRequestRecord& record);
// Keeps `readings` in `record`; none remove the field.
void SetRecordRowReadings(TRequestRecord& record, const std::vector<RowReading>& readings);

// The items one value of the reading takes: the format's registers, all of them for ASCII, one
// for a coil.
int ReadingValueItems(const RowReading& reading);

// One value of `reading` from `items` (registers, or coils as 0 and 1), which must hold all of
// its items: scaled exactly for integers (0.1 shows one decimal), to the format's precision for
// floats; ASCII without its trailing NUL bytes.
QString ReadingValueText(const RowReading& reading, std::span<const std::uint16_t> items,
                         const QString& decimalPoint);
