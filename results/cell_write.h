#pragma once

#include "execution/request_executor.h"
#include "requests/request_record.h"
#include "results/value_encoding.h"

#include <QString>
#include <optional>
#include <variant>

class TResultTable;

// "Write value..." of the result table: a value typed as the clicked column shows it, written
// to the row's address on the request's device, so that the column shows the typed value once
// the request has run again.

// How a column reads the registers of its row, for a write. DWord and Float are formats: the
// table reads them with the first register as the low word, int32-cdab and float32-cdab.
struct CellColumn {
    enum class Kind { Bit, Word, Hex, Binary, Format };
    Kind kind = Kind::Word;
    WriteFormat format; // Format only

    bool operator==(const CellColumn&) const = default;
};

// The column `column` of `table`, which shows `record`, as a write takes it in value row `row`
// (from 0). Only a read of coils or holding registers: inputs cannot be written, and the run
// again of a write request would send its own value over the one written. Nothing for the
// address, name and stamp columns.
std::optional<CellColumn> WritableCell(const TResultTable& table, const TRequestRecord& record,
                                       int row, int column);

// What the value field takes: "-32768 to 65535", "0000 to FFFF", a format's range.
QString CellWriteRangeText(CellColumn column, const QString& decimalPoint);

// The write of `text` into value row `row` of `record`: a coil write (0 or 1), or a register
// write of the words that make the column show `text`, a single one for one register. With
// `SWAP` the words go with their bytes swapped, as the table swaps them back. Refused when the
// text is no value of the column, when the value needs registers past the request's last row
// (the run again would not show them), when the row's address is beyond the protocol's, and
// for every reason any request is refused.
std::variant<ExecutorRequest, QString> CellWriteRequest(const TRequestRecord& record, int row,
                                                        CellColumn column, const QString& text,
                                                        const QString& decimalPoint);
