#include "checks/expectation_fields.h"

#include "platform/number_refusal.h"
#include "platform/translation.h"
#include "requests/field_text.h"
#include "requests/function_codes.h"
#include "results/result_utils.h"

namespace {

using Field = TExpectationRefusal::Field;

QString StoredText(const TRequestRecord& record, const char* declaration) {
    return record.ExtraText(DeclaredFieldName(declaration));
}

// An empty field expects nothing; anything else must be a whole number within `range`.
std::variant<std::optional<qint64>, TExpectationRefusal>
ReadNumber(const QString& typed, const QString& label, FieldRange range, Field field) {
    const QString text = StripBlanks(typed).toString();
    if (text.isEmpty())
        return std::optional<qint64>();
    if (std::optional<QString> refusal = TypedNumberRefusal(label, text, range.min, range.max))
        return TExpectationRefusal{field, *refusal};
    return std::optional<qint64>(text.toLongLong());
}

std::optional<TExpectationRefusal> ReadValues(const QString& typed,
                                              RequestExpectations& expectations) {
    const QStringList lines = QString(typed).remove(u'\r').split(u'\n');
    for (qsizetype line = 0; line < lines.size(); ++line) {
        if (StripBlanks(lines[line]).isEmpty())
            continue;
        const auto parsed = ParseValueExpectation(lines[line]);
        if (const auto* refusal = std::get_if<QString>(&parsed))
            return TExpectationRefusal{
                Field::Values,
                Translate("Expected values, line %1: %2").arg(line + 1).arg(*refusal)};
        expectations.values.push_back(std::get<ValueExpectation>(parsed));
    }
    return std::nullopt;
}

} // namespace

TExpectationFields ExpectationFieldsOf(const TRequestRecord& record) {
    TExpectationFields fields;
    fields.values = StoredValueEntries(record).join(u'\n');
    fields.exceptionCode = StoredText(record, kExpectExceptionDeclaration);
    fields.maxResponseMs = StoredText(record, kExpectMaxMsDeclaration);
    fields.verifyWrite =
        ReadBooleanField(StoredText(record, kVerifyWriteDeclaration)).value_or(false);
    return fields;
}

std::variant<RequestExpectations, TExpectationRefusal>
ExpectationsOfFields(const TExpectationFields& fields, int function, int length) {
    RequestExpectations expectations;
    if (std::optional<TExpectationRefusal> refusal = ReadValues(fields.values, expectations))
        return *refusal;
    const auto exception = ReadNumber(fields.exceptionCode, Translate("Expected exception"),
                                      kExceptionCodeRange, Field::ExceptionCode);
    if (const auto* refusal = std::get_if<TExpectationRefusal>(&exception))
        return *refusal;
    const auto maxMs = ReadNumber(fields.maxResponseMs, Translate("Maximum response time"),
                                  kMaxResponseMsRange, Field::MaxResponseMs);
    if (const auto* refusal = std::get_if<TExpectationRefusal>(&maxMs))
        return *refusal;
    expectations.exceptionCode = std::get<std::optional<qint64>>(exception);
    expectations.maxResponseMs = std::get<std::optional<qint64>>(maxMs);
    // The values are judged first, without the read-back, so that each refusal leads to its field.
    if (std::optional<QString> refusal = ExpectationError(expectations, function, length))
        return TExpectationRefusal{Field::Values, *refusal};
    expectations.verifyWrite = fields.verifyWrite;
    if (std::optional<QString> refusal = ExpectationError(expectations, function, length))
        return TExpectationRefusal{Field::VerifyWrite, *refusal};
    return expectations;
}

TExpectationRules ExpectationEditorRules() {
    TExpectationRules rules;
    rules.exceptionCodeRange = kExceptionCodeRange;
    rules.maxResponseMsRange = kMaxResponseMsRange;
    rules.read = ExpectationFieldsOf;
    rules.refusal = [](const TExpectationFields& fields, int function,
                       int length) -> std::optional<TExpectationRefusal> {
        const auto parsed = ExpectationsOfFields(fields, function, length);
        if (const auto* refusal = std::get_if<TExpectationRefusal>(&parsed))
            return *refusal;
        return std::nullopt;
    };
    rules.store = [](TRequestRecord& record, const TExpectationFields& fields) {
        const auto parsed = ExpectationsOfFields(
            fields, RequestFunctionPosition(record.AsString(RequestField::FUNCTION)),
            record.AsInteger(RequestField::LENGTH));
        // "Ok" refused whatever cannot be stored; a record never gets half of the fields.
        if (const auto* expectations = std::get_if<RequestExpectations>(&parsed))
            StoreExpectations(record, *expectations);
    };
    return rules;
}
