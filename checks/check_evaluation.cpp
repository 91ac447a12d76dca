#include "checks/check_evaluation.h"

#include "checks/expected_value.h"
#include "execution/modbus_ip.h"
#include "execution/write_value.h"
#include "platform/translation.h"
#include "requests/function_codes.h"
#include "results/result_table.h"
#include "results/result_utils.h"

#include <algorithm>

namespace {

CheckItem OutcomeItem(const RequestExpectations& expectations, const RequestRunResult& run) {
    const QString actual = TranslateStored(run.outcomeText);
    if (expectations.exceptionCode)
        return {Translate("Exception %1").arg(*expectations.exceptionCode), actual,
                run.outcome == Outcome::Exception &&
                    run.exceptionCode == *expectations.exceptionCode,
                -1};
    return {Translate("An answer"), actual, run.outcome == Outcome::Success, -1};
}

CheckItem TimeItem(qint64 maxMs, const RequestRunResult& run) {
    return {Translate("At most %1 ms").arg(maxMs), Translate("%1 ms").arg(run.elapsedMs),
            run.elapsedMs <= maxMs, -1};
}

CheckItem ValueItem(const ValueExpectation& expectation, const std::vector<std::uint16_t>& words) {
    const QString expected = ExpectedText(expectation);
    const auto row = static_cast<std::size_t>(expectation.row);
    if (row + static_cast<std::size_t>(RegistersNeeded(expectation)) > words.size())
        return {expected, Translate("No value"), false, expectation.row};
    const std::span<const std::uint16_t> registers = std::span(words).subspan(row);
    return {expected, ActualText(expectation, registers), Holds(expectation, registers),
            expectation.row};
}

QString ItemsText(const std::vector<std::uint16_t>& items) {
    QStringList texts;
    for (const std::uint16_t item : items)
        texts << QString::number(item);
    return texts.join(kListSeparator);
}

} // namespace

QString CheckItem::Expected() const {
    return address.isEmpty() ? expected : address + u' ' + expected;
}

bool CheckEvaluation::Passed() const {
    return std::ranges::all_of(items, &CheckItem::passed);
}

QString CheckEvaluation::Reason() const {
    const auto failed = std::ranges::find(items, false, &CheckItem::passed);
    if (failed == items.end())
        return {};
    return Translate("Expected %1, got %2").arg(failed->Expected(), failed->actual);
}

void CheckEvaluation::NameAddresses(const TRequestRecord& asked, AddressNotation notation) {
    for (CheckItem& item : items) {
        if (item.row >= 0)
            item.address = ValueAddressLabel(asked, item.row, notation);
    }
}

CheckEvaluation EvaluateRun(const TRequestRecord& asked, const RequestRunResult& run,
                            AddressNotation notation) {
    const RequestExpectations expectations = ReadExpectations(asked);
    const int function = RequestFunctionPosition(asked.AsString(RequestField::FUNCTION));
    if (std::optional<QString> refusal =
            ExpectationError(expectations, function, asked.AsInteger(RequestField::LENGTH)))
        return {{{Translate("Expectations that can be checked"), *refusal, false, -1}}};
    CheckEvaluation evaluation;
    evaluation.items.push_back(OutcomeItem(expectations, run));
    if (expectations.maxResponseMs)
        evaluation.items.push_back(TimeItem(*expectations.maxResponseMs, run));
    const std::vector<std::uint16_t> words =
        AnswerRegisters(run.answer, asked.AsBoolean(RequestField::SWAP));
    for (const ValueExpectation& expectation : expectations.values)
        evaluation.items.push_back(ValueItem(expectation, words));
    evaluation.NameAddresses(asked, notation);
    return evaluation;
}

std::optional<std::vector<std::uint16_t>> WrittenItems(const ExecutorRequest& write) {
    const std::optional<std::int64_t> value = TruncatedWriteValue(write.value.value_or(0));
    if (!IsWriteFunction(write.function) || RequestRefusal(write) || !value)
        return std::nullopt;
    std::vector<std::uint16_t> items = TcpExchangeOf(write, *value).values;
    if (IsCoilFunction(write.function))
        std::ranges::for_each(items, [](std::uint16_t& coil) { coil = coil != 0 ? 1 : 0; });
    return items;
}

ExecutorRequest ReadBackRequest(const ExecutorRequest& write, int count) {
    ExecutorRequest read = write;
    read.function = IsCoilFunction(write.function) ? mbfcReadCoilStatus : mbfcReadNHoldingRegister;
    read.length = count;
    read.value = 0;
    read.writeAs.clear();
    read.writeValue.clear();
    read.parameters = FunctionParameters{};
    return read;
}

CheckItem ReadBackItem(const std::vector<std::uint16_t>& written, const RequestRunResult& read) {
    const QString expected = Translate("Read back %1").arg(ItemsText(written));
    if (read.outcome != Outcome::Success)
        return {expected, TranslateStored(read.outcomeText), false, -1};
    return {expected, read.answer, read.answer == ItemsText(written), -1};
}
