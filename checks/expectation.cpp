#include "checks/expectation.h"

#include "checks/expected_value.h"
#include "platform/number_refusal.h"
#include "platform/translation.h"
#include "requests/field_text.h"
#include "requests/function_codes.h"
#include "results/result_utils.h"

#include <QRegularExpression>
#include <array>

namespace {

constexpr int kExpectValuesWidth = 4000;

constexpr std::array<const char*, 3> kKindNames{"equals", "within", "mask"};

struct IntegerExpectation {
    const char* declaration;
    LaterText label;
    std::optional<qint64> RequestExpectations::*value;
    FieldRange range;
};

const std::array<IntegerExpectation, 2> kIntegerExpectations{{
    {kExpectExceptionDeclaration, TranslateLater("Expected exception"),
     &RequestExpectations::exceptionCode, kExceptionCodeRange},
    {kExpectMaxMsDeclaration, TranslateLater("Maximum response time"),
     &RequestExpectations::maxResponseMs, kMaxResponseMsRange},
}};

QString KindName(ExpectKind kind) {
    return QLatin1String(kKindNames[static_cast<std::size_t>(kind)]);
}

std::optional<ExpectKind> ParseKind(QStringView name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (name.compare(QLatin1String(kKindNames[i]), Qt::CaseInsensitive) == 0)
            return static_cast<ExpectKind>(i);
    }
    return std::nullopt;
}

QString NotAnExpectation(QStringView text) {
    return Translate("\"%1\" is no expectation: ROW FORMAT, then equals VALUE, within LOWEST "
                     "HIGHEST or mask MASK BITS")
        .arg(ShownInMessage(text.toString()));
}

// The operands after the kind: an ASCII value whole, any other one or two words.
bool TakeOperands(ValueExpectation& expectation, QStringView rest) {
    if (expectation.kind == ExpectKind::Equals &&
        expectation.format.format.kind == ValueKind::Ascii) {
        expectation.first = rest.toString();
        return !rest.isEmpty();
    }
    const QList<QStringView> words = rest.split(u' ', Qt::SkipEmptyParts);
    const qsizetype wanted = expectation.kind == ExpectKind::Equals ? 1 : 2;
    if (words.size() != wanted)
        return false;
    expectation.first = words[0].toString();
    if (wanted == 2)
        expectation.second = words[1].toString();
    return true;
}

void ReadIntegerExpectations(const TRequestRecord& record, RequestExpectations& expectations) {
    for (const IntegerExpectation& field : kIntegerExpectations) {
        const QString text = record.ExtraText(DeclaredFieldName(field.declaration));
        if (StripBlanks(text).isEmpty())
            continue;
        if (const std::optional<int> value = ReadIntegerField(text))
            expectations.*field.value = *value;
        else if (expectations.unreadable.isEmpty())
            expectations.unreadable =
                TypedNumberRefusal(Translate(field.label), ShownInMessage(text), field.range.min,
                                   field.range.max)
                    .value_or(QString());
    }
}

void ReadValueExpectations(const TRequestRecord& record, RequestExpectations& expectations) {
    for (const QString& entry : StoredValueEntries(record)) {
        const auto parsed = ParseValueExpectation(entry);
        if (const auto* expectation = std::get_if<ValueExpectation>(&parsed))
            expectations.values.push_back(*expectation);
        else if (expectations.unreadable.isEmpty())
            expectations.unreadable = std::get<QString>(parsed);
    }
}

QString ValuesText(const std::vector<ValueExpectation>& values) {
    QStringList entries;
    for (const ValueExpectation& value : values)
        entries << ValueExpectationText(value);
    return entries.join(kListSeparator);
}

bool HasValueRows(int function) {
    return (IsItemFunction(function) && !IsWriteFunction(function)) || ReadsRegisters(function);
}

std::optional<QString> ValueError(const ValueExpectation& expectation, int function, int length) {
    const QString label = Translate("Expected row");
    if (std::optional<QString> refusal = OutOfRange(label, expectation.row, {0, length - 1}))
        return refusal;
    if (IsCoilFunction(function) && (RegisterCount(expectation.format.format) != 1 ||
                                     expectation.format.format.kind == ValueKind::Ascii))
        return Translate("A coil reads as uint16 or int16, not %1")
            .arg(WriteFormatName(expectation.format));
    if (std::optional<QString> refusal = OperandError(expectation))
        return refusal;
    const int rows = length - expectation.row;
    if (RegistersNeeded(expectation) > rows)
        return Translate("The value needs %1 registers; the request reads %2 from this row on")
            .arg(RegistersNeeded(expectation))
            .arg(rows);
    return std::nullopt;
}

std::optional<QString> IntegerError(const RequestExpectations& expectations) {
    for (const IntegerExpectation& field : kIntegerExpectations) {
        if (const std::optional<qint64> value = expectations.*field.value)
            if (std::optional<QString> refusal =
                    OutOfRange(Translate(field.label), *value, field.range))
                return refusal;
    }
    return std::nullopt;
}

std::optional<QString> ValuesError(const RequestExpectations& expectations, int function,
                                   int length) {
    if (expectations.values.empty())
        return std::nullopt;
    if (expectations.exceptionCode)
        return Translate("An expected exception leaves no value to check");
    if (!HasValueRows(function))
        return Translate("The answer of %1 has no values to check")
            .arg(RequestFunctionText(function));
    if (ValuesText(expectations.values).size() > kExpectValuesWidth)
        return Translate("The expected values take more than %1 characters")
            .arg(kExpectValuesWidth);
    for (const ValueExpectation& expectation : expectations.values) {
        if (std::optional<QString> refusal = ValueError(expectation, function, length))
            return Translate("Expectation %1: %2").arg(ValueExpectationText(expectation), *refusal);
    }
    return std::nullopt;
}

std::optional<QString> VerifyError(const RequestExpectations& expectations, int function) {
    if (!expectations.verifyWrite)
        return std::nullopt;
    if (!IsWriteFunction(function))
        return Translate("Only a write of coils or registers can be read back");
    if (expectations.exceptionCode)
        return Translate("An expected exception leaves nothing to read back");
    return std::nullopt;
}

} // namespace

QString ValueExpectationText(const ValueExpectation& expectation) {
    QString text = QStringLiteral("%1 %2 %3 %4")
                       .arg(QString::number(expectation.row), WriteFormatName(expectation.format),
                            KindName(expectation.kind), expectation.first);
    if (expectation.kind != ExpectKind::Equals)
        text += u' ' + expectation.second;
    return text;
}

std::variant<ValueExpectation, QString> ParseValueExpectation(QStringView text) {
    static const QRegularExpression head(QStringLiteral("^\\s*(\\d+)\\s+(\\S+)\\s+(\\S+) ?"));
    const QRegularExpressionMatch match = head.match(text.toString());
    if (!match.hasMatch())
        return NotAnExpectation(text);
    ValueExpectation expectation;
    bool rowOk = false;
    expectation.row = match.capturedView(1).toInt(&rowOk);
    const std::optional<WriteFormat> format = ParseWriteFormat(match.capturedView(2));
    const std::optional<ExpectKind> kind = ParseKind(match.capturedView(3));
    if (!rowOk || !format || !kind)
        return NotAnExpectation(text);
    expectation.format = *format;
    expectation.kind = *kind;
    if (!TakeOperands(expectation, text.sliced(match.capturedEnd(0))))
        return NotAnExpectation(text);
    return expectation;
}

void PutValueExpectation(RequestExpectations& expectations, const ValueExpectation& expectation) {
    std::erase_if(expectations.values, [&expectation](const ValueExpectation& value) {
        return value.row == expectation.row;
    });
    expectations.values.push_back(expectation);
}

void PutValueExpectation(TRequestRecord& record, const ValueExpectation& expectation) {
    RequestExpectations expectations = ReadExpectations(record);
    PutValueExpectation(expectations, expectation);
    StoreExpectations(record, expectations);
}

QStringList StoredValueEntries(const TRequestRecord& record) {
    QStringList entries;
    SplitText(ReadWholeTextField(record.ExtraText(DeclaredFieldName(kExpectValuesDeclaration))),
              entries, true);
    return entries;
}

RequestExpectations ReadExpectations(const TRequestRecord& record) {
    RequestExpectations expectations;
    ReadValueExpectations(record, expectations);
    ReadIntegerExpectations(record, expectations);
    expectations.verifyWrite =
        ReadBooleanField(record.ExtraText(DeclaredFieldName(kVerifyWriteDeclaration)))
            .value_or(false);
    return expectations;
}

void StoreExpectations(TRequestRecord& record, const RequestExpectations& expectations) {
    const QString values = ValuesText(expectations.values);
    record.SetExtraText(kExpectValuesDeclaration,
                        values.isEmpty() ? QString() : TextFieldText(values, kExpectValuesWidth));
    for (const IntegerExpectation& field : kIntegerExpectations) {
        const std::optional<qint64> value = expectations.*field.value;
        record.SetExtraText(field.declaration, value ? QString::number(*value) : QString());
    }
    record.SetExtraText(kVerifyWriteDeclaration,
                        expectations.verifyWrite ? BooleanFieldText(true) : QString());
}

std::optional<QString> ExpectationError(const RequestExpectations& expectations, int function,
                                        int length) {
    if (!expectations.unreadable.isEmpty())
        return expectations.unreadable;
    if (std::optional<QString> refusal = IntegerError(expectations))
        return refusal;
    if (std::optional<QString> refusal = ValuesError(expectations, function, length))
        return refusal;
    return VerifyError(expectations, function);
}
