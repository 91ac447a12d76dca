#include "checks/check_evaluation.h"
#include "checks/expected_value.h"
#include "requests/function_codes.h"
#include "results/result_table.h"
#include "tests/fixtures/qstring_print.h"
#include "tests/fixtures/records.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TRequestRecord Answered(int function, int length, const QString& data) {
    TRequestRecord record =
        fixtures::RequestRecord({.function = function, .address = 100, .length = length});
    record.SetInteger(RequestField::RESULT, OutcomeCode(Outcome::Success));
    record.SetString(RequestField::DATA, data);
    return record;
}

int ColumnTitled(const TResultTable& table, const QString& title) {
    for (int column = 0; column < table.ColumnCount(); ++column) {
        if (table.Cell(0, column) == title)
            return column;
    }
    ADD_FAILURE() << "no column " << title.toStdString();
    return 0;
}

// "Expect this value" in a column of the grid, as its text form; the refusal otherwise.
QString ExpectedIn(const TRequestRecord& record, int row, const QString& column) {
    TResultTable table({[&record] { return &record; }, {}}, QLocale::c());
    table.SetValueFormats({*ParseValueFormat(u"float32-abcd"), *ParseValueFormat(u"ascii"),
                           *ParseValueFormat(u"uint64-dcba")});
    const auto expected =
        ExpectHeldValue(record, row, ColumnExpectFormat(table, ColumnTitled(table, column)));
    if (const auto* refusal = std::get_if<QString>(&expected))
        return *refusal;
    const ValueExpectation& expectation = std::get<ValueExpectation>(expected);
    // What is expected is what the answer holds.
    TRequestRecord expecting = record;
    RequestExpectations expectations;
    expectations.values.push_back(expectation);
    StoreExpectations(expecting, expectations);
    RequestRunResult run;
    run.outcome = Outcome::Success;
    run.answer = record.AsString(RequestField::DATA);
    EXPECT_TRUE(EvaluateRun(expecting, run, AddressNotation::Protocol).Passed())
        << ValueExpectationText(expectation).toStdString();
    return ValueExpectationText(expectation);
}

} // namespace

// Each column of the grid expects the value the way it reads it.
TEST(ExpectHeldValue, EachColumnExpectsTheValueAsItReadsIt) {
    const TRequestRecord registers =
        Answered(mbfcReadNHoldingRegister, 5, "1|65535|15820|52429|16706");
    const struct {
        int row;
        const char* column;
        const char* expected;
    } rows[] = {
        {1, "Word", "1 int16 equals -1"},
        {1, "Hex", "1 uint16 equals 65535"},
        {1, "Binary", "1 uint16 equals 65535"},
        {0, "DWord", "0 int32-cdab equals -65535"},
        // The float nearest 0.1 as its shortest text, not a double's seventeen digits.
        {2, "float32-abcd", "2 float32-abcd equals 0.1"},
        {4, "ascii", "4 ascii equals AB"},
        {2, "ascii", "The register holds no printable text"},
        {4, "DWord", "The answer holds no int32-cdab value at this row"},
        {0, "uint64-dcba", "0 uint64-dcba equals 14829452239684174080"},
        {0, "Name", "0 int16 equals 1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.column);
        EXPECT_EQ(ExpectedIn(registers, row.row, QString::fromLatin1(row.column)),
                  QString::fromLatin1(row.expected));
    }
    EXPECT_EQ(ExpectedIn(Answered(mbfcReadCoilStatus, 3, "0|1|0"), 1, "Bit"), "1 uint16 equals 1");
}

TEST(ExpectHeldValue, TakesThePlaceOfTheRowsExpectation) {
    RequestExpectations expectations;
    PutValueExpectation(expectations,
                        std::get<ValueExpectation>(ParseValueExpectation(u"0 uint16 equals 1")));
    PutValueExpectation(expectations,
                        std::get<ValueExpectation>(ParseValueExpectation(u"1 uint16 equals 2")));
    PutValueExpectation(expectations,
                        std::get<ValueExpectation>(ParseValueExpectation(u"0 int16 within 0 5")));
    ASSERT_EQ(expectations.values.size(), 2u);
    EXPECT_EQ(ValueExpectationText(expectations.values[0]), "1 uint16 equals 2");
    EXPECT_EQ(ValueExpectationText(expectations.values[1]), "0 int16 within 0 5");
}
