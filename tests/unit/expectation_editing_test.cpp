#include "checks/check_results.h"
#include "checks/expectation.h"
#include "checks/expectation_fields.h"
#include "requests/function_codes.h"
#include "requests/request_editor.h"
#include "requests/request_table.h"
#include "tests/fixtures/qstring_print.h"
#include "tests/fixtures/records.h"

#include <gtest/gtest.h>

namespace {

using Field = TExpectationRefusal::Field;

// None: the fields are stored; else the field refused and a piece of its text.
struct Refused {
    Field field;
    const char* says;
};

TEST(ExpectationFields, AreCheckedAsTypedAndEachRefusalNamesItsField) {
    struct Case {
        const char* name;
        TExpectationFields fields;
        int function;
        int length;
        std::optional<Refused> refused;
    };
    const Case cases[] = {
        {"nothing expected", {}, mbfcReadNHoldingRegister, 10, std::nullopt},
        {"lines, blank ones skipped",
         {.values =
              "0 uint16 equals 5\n\n  \r\n3 float32-cdab within 19.5 20.5\r\n9 int16 mask 0x8 0x8"},
         mbfcReadNHoldingRegister,
         10,
         std::nullopt},
        {"numbers with blanks around",
         {.exceptionCode = " 2 ", .maxResponseMs = "3600000 "},
         mbfcReadCoilStatus,
         1,
         std::nullopt},
        {"a line that is no expectation",
         {.values = "0 uint16 equals 5\n1 uint16 is 5"},
         mbfcReadNHoldingRegister,
         10,
         Refused{Field::Values, "line 2"}},
        {"a row past the length",
         {.values = "10 uint16 equals 1"},
         mbfcReadNHoldingRegister,
         10,
         Refused{Field::Values, "Expected row 10 out of range (0 to 9)"}},
        {"a value needing registers past the last",
         {.values = "9 float32-abcd equals 1"},
         mbfcReadNHoldingRegister,
         10,
         Refused{Field::Values, "needs 2 registers"}},
        {"values beside an exception",
         {.values = "0 uint16 equals 5", .exceptionCode = "2"},
         mbfcReadNHoldingRegister,
         10,
         Refused{Field::Values, "exception"}},
        {"values of a write",
         {.values = "0 uint16 equals 5"},
         mbfcWriteNRegister,
         2,
         Refused{Field::Values, "no values"}},
        {"exception out of range",
         {.exceptionCode = "256"},
         mbfcReadCoilStatus,
         1,
         Refused{Field::ExceptionCode, "Expected exception 256 out of range (1 to 255)"}},
        {"exception no number",
         {.exceptionCode = "two"},
         mbfcReadCoilStatus,
         1,
         Refused{Field::ExceptionCode, "Expected exception"}},
        {"response time zero",
         {.maxResponseMs = "0"},
         mbfcReadCoilStatus,
         1,
         Refused{Field::MaxResponseMs, "Maximum response time 0 out of range (1 to 3600000)"}},
        {"read-back of a read",
         {.verifyWrite = true},
         mbfcReadNHoldingRegister,
         1,
         Refused{Field::VerifyWrite, "write"}},
        {"read-back of a write", {.verifyWrite = true}, mbfcWriteNRegister, 4, std::nullopt},
        {"read-back beside an exception",
         {.exceptionCode = "2", .verifyWrite = true},
         mbfcWriteNCoil,
         4,
         Refused{Field::VerifyWrite, "exception"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = ExpectationsOfFields(c.fields, c.function, c.length);
        const auto* refusal = std::get_if<TExpectationRefusal>(&parsed);
        if (!c.refused) {
            EXPECT_EQ(refusal, nullptr) << (refusal ? refusal->text.toStdString() : "");
            continue;
        }
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->field, c.refused->field);
        EXPECT_TRUE(refusal->text.contains(QString::fromUtf8(c.refused->says)))
            << refusal->text.toStdString();
    }
}

TEST(ExpectationFields, TheEditorKeepsWhatARecordExpectsThroughAnEdit) {
    TRequestRecord record = fixtures::RequestRecord(
        {.function = mbfcReadNHoldingRegister, .address = 100, .length = 4});
    RequestExpectations expected;
    for (const char* text :
         {"0 float32-cdab within 19.5 20.5", "2 ascii equals A B", "3 uint16 mask 0x0008 0x0008"})
        expected.values.push_back(
            std::get<ValueExpectation>(ParseValueExpectation(QString::fromUtf8(text))));
    expected.maxResponseMs = 250;
    StoreExpectations(record, expected);

    TRequestEditor editor;
    editor.SetExpectationRules(ExpectationEditorRules());
    editor.LoadFromRecord(record);
    EXPECT_EQ(editor.Expectations.values, "0 float32-cdab within 19.5 20.5\n2 ascii equals A B\n"
                                          "3 uint16 mask 0x0008 0x0008");
    EXPECT_EQ(editor.Expectations.maxResponseMs, "250");
    editor.NameEdit = "renamed";
    ASSERT_TRUE(editor.Confirm());
    TRequestRecord stored;
    editor.StoreIntoRecord(stored);
    EXPECT_EQ(ReadExpectations(stored), expected);

    // Fields cleared in the editor leave no field behind.
    editor.Expectations = {};
    ASSERT_TRUE(editor.Confirm());
    editor.StoreIntoRecord(stored);
    EXPECT_FALSE(ReadExpectations(stored).Any());
    EXPECT_TRUE(stored.ExtraFields().isEmpty());
}

TEST(ExpectationFields, AStoredTextTheChecksCannotReadShowsAsItStandsAndHoldsOk) {
    TRequestRecord record =
        fixtures::RequestRecord({.function = mbfcReadNHoldingRegister, .length = 2});
    record.SetExtraText(kExpectExceptionDeclaration, "x2");
    TRequestEditor editor;
    editor.SetExpectationRules(ExpectationEditorRules());
    editor.LoadFromRecord(record);
    EXPECT_EQ(editor.Expectations.exceptionCode, "x2");
    EXPECT_FALSE(editor.Confirm());
    ASSERT_TRUE(editor.ExpectationRefusal());
    EXPECT_EQ(editor.ExpectationRefusal()->field, Field::ExceptionCode);
    // A length cut below an expected row is refused too, not the expectation dropped.
    editor.Expectations = {.values = "1 uint16 equals 3"};
    editor.VarLengthEdit.SetValue(1);
    EXPECT_FALSE(editor.Confirm());
    editor.VarLengthEdit.SetValue(2);
    EXPECT_TRUE(editor.Confirm());
}

TEST(CheckVerdicts, AnEditOfWhatARequestAsksOrExpectsForgetsItsVerdictARunDoesNot) {
    TRequestTable table;
    table.Open();
    for (int address : {0, 1, 2, 3}) {
        table.Append();
        table.Edited() =
            fixtures::RequestRecord({.function = mbfcReadNHoldingRegister, .address = address});
        table.Post();
    }
    CheckReport report;
    for (int index = 0; index < table.RecordCount(); ++index)
        report.entries.push_back({table.KeyAt(index), index, table.RecordAt(index), {}, {}, 5, {}});
    TCheckResults verdicts;
    verdicts.Take(report);
    const auto change = [&table](int index, auto edit) {
        table.ChangeRecord(table.KeyAt(index), edit);
    };
    // 0: run again and renamed; 1: address edited; 2: an expectation added; 3: deleted.
    change(0, [](TRequestRecord& r) {
        r.SetInteger(RequestField::RESULT, 4);
        r.SetString(RequestField::DATA, "7");
        r.SetString(RequestField::NAME, "renamed");
    });
    change(1, [](TRequestRecord& r) { r.SetInteger(RequestField::ADDRESS, 9); });
    change(2, [](TRequestRecord& r) { r.SetExtraText(kExpectMaxMsDeclaration, "100"); });
    const TRequestTable::RecordKey deleted = table.KeyAt(3);
    table.MoveTo(3);
    table.Delete();
    verdicts.ForgetChanged(table);
    EXPECT_EQ(verdicts.VerdictOf(table.KeyAt(0)), CheckVerdict::Passed);
    EXPECT_EQ(verdicts.VerdictOf(table.KeyAt(1)), CheckVerdict::NotChecked);
    EXPECT_EQ(verdicts.VerdictOf(table.KeyAt(2)), CheckVerdict::NotChecked);
    EXPECT_EQ(verdicts.VerdictOf(deleted), CheckVerdict::NotChecked);
}

} // namespace
