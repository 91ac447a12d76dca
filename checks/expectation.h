#pragma once

#include "requests/field_ranges.h"
#include "requests/request_record.h"
#include "results/value_encoding.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <optional>
#include <variant>
#include <vector>

// What a request is expected to give, kept beside it for commissioning: values of its result
// rows, an exception, a response time, and the read-back of a write. Stored in fields beyond the
// sixteen, each written only when used, so a request without expectations keeps its line.
inline constexpr char kExpectValuesDeclaration[] = "EXPECT_VALUES:$4000";
inline constexpr char kExpectExceptionDeclaration[] = "EXPECT_EXCEPTION:%";
inline constexpr char kExpectMaxMsDeclaration[] = "EXPECT_MAX_MS:%";
inline constexpr char kVerifyWriteDeclaration[] = "VERIFY_WRITE:!";

inline constexpr FieldRange kExceptionCodeRange{1, 255};
// Up to an hour: longer than any time-out the program waits.
inline constexpr FieldRange kMaxResponseMsRange{1, 3600000};

enum class ExpectKind {
    Equals, // the value is `first`; NaN equals any NaN
    Within, // first <= value <= second
    Mask,   // (value AND first) == second, on the value's bits
};

// One result row's expected value, read in `format` from the row's register on, as the result
// grid's format columns read it (SWAP included). Operands stay as typed, like a typed write's
// value, with "." as decimal point; a mask and its bits take decimal or 0x hexadecimal.
struct ValueExpectation {
    int row = 0; // value row, from 0
    WriteFormat format;
    ExpectKind kind = ExpectKind::Equals;
    QString first;
    QString second;

    bool operator==(const ValueExpectation&) const = default;
};

struct RequestExpectations {
    std::vector<ValueExpectation> values;
    std::optional<qint64> exceptionCode; // the device must answer with this exception
    std::optional<qint64> maxResponseMs;
    // A write is followed by a read of what it wrote, which must give back the same.
    bool verifyWrite = false;
    // Why a stored expectation could not be read; the check then fails with it.
    QString unreadable;

    bool Any() const {
        return !values.empty() || exceptionCode || maxResponseMs || verifyWrite ||
               !unreadable.isEmpty();
    }
    bool operator==(const RequestExpectations&) const = default;
};

// "0 float32-cdab within 19.5 20.5", "12 uint16 mask 0x0008 0x0008", "3 ascii equals AB C":
// the row, the format, the kind and its operands, separated by blanks; an ASCII value is the
// rest of the text after "equals ", blanks included.
QString ValueExpectationText(const ValueExpectation& expectation);
std::variant<ValueExpectation, QString> ParseValueExpectation(QStringView text);

// Adds `expectation` in place of the one on its row, if any.
void PutValueExpectation(RequestExpectations& expectations, const ValueExpectation& expectation);

// Stores `expectation` in the record in place of the one on its row, if any.
void PutValueExpectation(TRequestRecord& record, const ValueExpectation& expectation);

RequestExpectations ReadExpectations(const TRequestRecord& record);
// The stored expected values, one entry each, as stored.
QStringList StoredValueEntries(const TRequestRecord& record);
// Stores every expectation and removes the fields of those not set.
void StoreExpectations(TRequestRecord& record, const RequestExpectations& expectations);

// The first expectation that cannot be checked on a request of `function` reading `length`
// items, as a text naming it and its range; none when all can. Refused: an operand that is no
// value of its format or lies outside it, a range whose ends are reversed or NaN, a mask on a
// float or text, expected bits outside the mask, a row the answer has no value for or whose
// value needs registers past the last, an ASCII text holding "|" (the list's separator), values
// or a read-back beside an expected exception, values of a function whose answer has none, and
// a read-back of anything but a write of items.
std::optional<QString> ExpectationError(const RequestExpectations& expectations, int function,
                                        int length);
