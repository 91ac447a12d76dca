#include "checks/check_evaluation.h"
#include "checks/expectation.h"
#include "checks/expected_value.h"
#include "requests/function_codes.h"
#include "requests/request_table.h"
#include "tests/fixtures/qstring_print.h"
#include "tests/fixtures/records.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

ValueExpectation Parsed(const QString& text) {
    const auto parsed = ParseValueExpectation(text);
    if (const auto* refusal = std::get_if<QString>(&parsed))
        ADD_FAILURE() << text.toStdString() << ": " << refusal->toStdString();
    return std::get_if<ValueExpectation>(&parsed) ? std::get<ValueExpectation>(parsed)
                                                  : ValueExpectation{};
}

// Expectations built up one by one: Expect().Value("0 uint16 equals 5").Exception(2).
struct Expect {
    Expect& Value(const char* text) {
        set.values.push_back(Parsed(QString::fromUtf8(text)));
        return *this;
    }
    Expect& Exception(qint64 code) {
        set.exceptionCode = code;
        return *this;
    }
    Expect& MaxMs(qint64 ms) {
        set.maxResponseMs = ms;
        return *this;
    }
    Expect& Verify() {
        set.verifyWrite = true;
        return *this;
    }
    operator RequestExpectations() const { return set; }

    RequestExpectations set;
};

TRequestRecord ReadOf(int function, int length, const RequestExpectations& expectations) {
    TRequestRecord record =
        fixtures::RequestRecord({.function = function, .address = 100, .length = length});
    StoreExpectations(record, expectations);
    return record;
}

RequestRunResult Answered(const QString& answer, qint64 elapsedMs = 5) {
    RequestRunResult run;
    run.outcome = Outcome::Success;
    run.outcomeText = QStringLiteral("Ok");
    run.answer = answer;
    run.elapsedMs = elapsedMs;
    return run;
}

RequestRunResult NoAnswer() {
    RequestRunResult run;
    run.outcome = Outcome::NotReached;
    run.outcomeText = QStringLiteral("No answer");
    return run;
}

RequestRunResult ExceptionAnswer(std::uint8_t code) {
    RequestRunResult run;
    run.outcome = Outcome::Exception;
    run.exceptionCode = code;
    run.outcomeText = QStringLiteral("Exception %1").arg(code);
    return run;
}

} // namespace

// Each kind in each family of formats, at its boundaries: the value as the result grid's format
// column reads the registers, integers exactly past 2^53, floats in their own precision.
TEST(CheckValue, EachKindAndFormatAtItsBoundaries) {
    const struct {
        const char* expectation;
        std::vector<std::uint16_t> registers;
        bool holds;
        const char* actual;
    } rows[] = {
        {"0 uint16 equals 100", {100}, true, "100"},
        {"0 uint16 equals 100", {101}, false, "101"},
        {"0 uint16 equals 65535", {0xFFFF}, true, "65535"},
        {"0 int16 equals -1", {0xFFFF}, true, "-1"},
        {"0 int16 within -10 10", {0xFFF6}, true, "-10"},
        {"0 int16 within -10 10", {0xFFF5}, false, "-11"},
        {"0 int16 within -10 10", {10}, true, "10"},
        {"0 int16 within -10 10", {11}, false, "11"},
        {"0 uint16 within 10 65535", {0xFFFF}, true, "65535"},
        {"0 int32-abcd equals -2", {0xFFFF, 0xFFFE}, true, "-2"},
        {"0 int32-cdab equals -2", {0xFFFE, 0xFFFF}, true, "-2"},
        {"0 uint32-badc equals 305419896", {0x3412, 0x7856}, true, "305419896"},
        {"0 uint32-dcba equals 305419896", {0x7856, 0x3412}, true, "305419896"},
        // 20.0, 19.5, 20.5 and the floats just past the ends, low word first.
        {"0 float32-cdab within 19.5 20.5", {0x0000, 0x41A0}, true, "20"},
        {"0 float32-cdab within 19.5 20.5", {0x0000, 0x419C}, true, "19.5"},
        {"0 float32-cdab within 19.5 20.5", {0x0000, 0x41A4}, true, "20.5"},
        {"0 float32-cdab within 19.5 20.5", {0x0001, 0x41A4}, false, "20.500002"},
        {"0 float32-cdab within 19.5 20.5", {0xFFFF, 0x419B}, false, "19.499998"},
        // 0.1 as the float nearest it, not as the double.
        {"0 float32-abcd equals 0.1", {0x3DCC, 0xCCCD}, true, "0.1"},
        {"0 float32-abcd equals 0.1", {0x3DCC, 0xCCCE}, false, "0.10000001"},
        {"0 float64-abcd equals 1.5", {0x3FF8, 0, 0, 0}, true, "1.5"},
        {"0 float32-abcd equals INF", {0x7F80, 0x0000}, true, "INF"},
        {"0 float32-abcd within -INF 0", {0xFF80, 0x0000}, true, "-INF"},
        // NaN equals any NaN, and lies in no range.
        {"0 float32-abcd equals NaN", {0x7FC0, 0x0000}, true, "NaN"},
        {"0 float32-abcd equals NaN", {0x7F80, 0x0001}, true, "NaN"},
        {"0 float32-abcd equals 0", {0x7FC0, 0x0000}, false, "NaN"},
        {"0 float32-abcd within -INF INF", {0x7FC0, 0x0000}, false, "NaN"},
        {"0 float64-dcba equals NaN", {0, 0, 0, 0xF87F}, true, "NaN"},
        // 2^53 + 1, which a double would not tell from 2^53.
        {"0 int64-abcd equals 9007199254740993", {0x0020, 0, 0, 1}, true, "9007199254740993"},
        {"0 int64-abcd equals 9007199254740992", {0x0020, 0, 0, 1}, false, "9007199254740993"},
        {"0 uint64-abcd equals 18446744073709551615",
         {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
         true,
         "18446744073709551615"},
        {"0 uint64-abcd equals 18446744073709551614",
         {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
         false,
         "18446744073709551615"},
        {"0 int64-cdab within -1 1", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, true, "-1"},
        // Bits under a mask: set, clear, and a 32-bit sign bit.
        {"0 uint16 mask 0x0008 0x0008", {0x000C}, true, "0x000C"},
        {"0 uint16 mask 0x0008 0x0008", {0x0004}, false, "0x0004"},
        {"0 uint16 mask 8 0", {0x0004}, true, "0x0004"},
        {"0 int16 mask 0xFFFF 0xFFFF", {0xFFFF}, true, "0xFFFF"},
        {"0 int32-abcd mask 0x80000000 0x80000000", {0x8000, 0x0000}, true, "0x80000000"},
        {"0 uint64-dcba mask 0x00000000000000FF 0x12",
         {0x1200, 0, 0, 0},
         true,
         "0x0000000000000012"},
        // Text: two characters a register, an odd one with a 0 byte after it.
        {"0 ascii equals AB", {0x4142}, true, "\"AB\""},
        {"0 ascii equals A B", {0x4120, 0x4200}, true, "\"A B.\""},
        {"0 ascii equals ABC", {0x4142, 0x4300}, true, "\"ABC.\""},
        {"0 ascii equals ABC", {0x4142, 0x4344}, false, "\"ABCD\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expectation);
        const ValueExpectation expectation = Parsed(QString::fromUtf8(row.expectation));
        EXPECT_EQ(OperandError(expectation), std::nullopt);
        EXPECT_EQ(Holds(expectation, row.registers), row.holds);
        EXPECT_EQ(ActualText(expectation, row.registers), QString::fromUtf8(row.actual));
    }
}

TEST(CheckValue, TextFormRoundTripsAndRefusesWhatItCannotRead) {
    for (const char* text : {"0 uint16 equals 5", "12 float32-cdab within 19.5 20.5",
                             "3 ascii equals  two  words ", "1 int16 mask 0x8000 0x8000"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ValueExpectationText(Parsed(QString::fromUtf8(text))), QString::fromUtf8(text));
    }
    for (const char* text : {"", "uint16 equals 5", "0 uint17 equals 5", "0 uint16 is 5",
                             "0 uint16 equals", "0 uint16 within 5", "0 uint16 equals 5 6",
                             "-1 uint16 equals 5", "99999999999 uint16 equals 5"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(
            std::holds_alternative<QString>(ParseValueExpectation(QString::fromUtf8(text))));
    }
}

// Every refusal names what it refuses; a number is never brought into range.
TEST(CheckExpectations, RefusedAtTheDoorWithTheirReason) {
    const struct {
        const char* name;
        int function;
        int length;
        RequestExpectations expectations;
        const char* refusal;
    } rows[] = {
        {"row past the answer", mbfcReadNHoldingRegister, 2, Expect().Value("2 uint16 equals 1"),
         "Expectation 2 uint16 equals 1: Expected row 2 out of range (0 to 1)"},
        {"value past the last register", mbfcReadNHoldingRegister, 2,
         Expect().Value("1 float32-abcd equals 1"),
         "Expectation 1 float32-abcd equals 1: The value needs 2 registers; the request reads 1 "
         "from this row on"},
        {"operand out of its format", mbfcReadNHoldingRegister, 1,
         Expect().Value("0 int16 equals 40000"),
         "Expectation 0 int16 equals 40000: Expected value: \"40000\" is not a whole number from "
         "-32768 to 32767"},
        {"reversed range", mbfcReadNHoldingRegister, 1, Expect().Value("0 int16 within 5 4"),
         "Expectation 0 int16 within 5 4: The lowest value 5 is above the highest 4"},
        {"range ending at NaN", mbfcReadNHoldingRegister, 2,
         Expect().Value("0 float32-abcd within NaN 4"),
         "Expectation 0 float32-abcd within NaN 4: A range cannot end at NaN"},
        {"mask on a float", mbfcReadNHoldingRegister, 2, Expect().Value("0 float32-abcd mask 1 1"),
         "Expectation 0 float32-abcd mask 1 1: A mask needs an integer format, not float32-abcd"},
        {"mask past the width", mbfcReadNHoldingRegister, 1,
         Expect().Value("0 uint16 mask 0x10000 0"),
         "Expectation 0 uint16 mask 0x10000 0: Mask 0x10000 out of range (0 to 65535)"},
        {"bits outside the mask", mbfcReadNHoldingRegister, 1,
         Expect().Value("0 uint16 mask 0x0008 0x0018"),
         "Expectation 0 uint16 mask 0x0008 0x0018: The expected bits 0x0018 lie outside the mask "
         "0x0008"},
        {"text with the separator", mbfcReadNHoldingRegister, 2,
         Expect().Value("0 ascii equals A|B"),
         "Expectation 0 ascii equals A|B: An expected text cannot hold \"|\""},
        {"coil read as a float", mbfcReadCoilStatus, 4, Expect().Value("0 float32-abcd equals 1"),
         "Expectation 0 float32-abcd equals 1: A coil reads as uint16 or int16, not float32-abcd"},
        {"values of a write", mbfcWrite1Register, 1, Expect().Value("0 uint16 equals 1"),
         "The answer of Write1Register has no values to check"},
        {"values beside an exception", mbfcReadNHoldingRegister, 1,
         Expect().Value("0 uint16 equals 1").Exception(2),
         "An expected exception leaves no value to check"},
        {"exception code 0", mbfcReadNHoldingRegister, 1, Expect().Exception(0),
         "Expected exception 0 out of range (1 to 255)"},
        {"exception code 256", mbfcReadNHoldingRegister, 1, Expect().Exception(256),
         "Expected exception 256 out of range (1 to 255)"},
        {"no time at all", mbfcReadNHoldingRegister, 1, Expect().MaxMs(0),
         "Maximum response time 0 out of range (1 to 3600000)"},
        {"read-back of a read", mbfcReadNHoldingRegister, 1, Expect().Verify(),
         "Only a write of coils or registers can be read back"},
        {"read-back beside an exception", mbfcWriteNRegister, 1, Expect().Exception(2).Verify(),
         "An expected exception leaves nothing to read back"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExpectationError(row.expectations, row.function, row.length),
                  QString::fromUtf8(row.refusal));
    }
    EXPECT_EQ(ExpectationError(Expect().Value("1 uint16 mask 0x0008 0x0008").MaxMs(3600000),
                               mbfcReadNHoldingRegister, 2),
              std::nullopt);
    EXPECT_EQ(ExpectationError(Expect().Verify(), mbfcWriteNCoil, 3), std::nullopt);
}

TEST(CheckExpectations, StoredOnlyWhenUsedAndReadBack) {
    TRequestRecord plain = fixtures::RequestRecord({.function = mbfcReadNHoldingRegister});
    const TRequestRecord before = plain;
    StoreExpectations(plain, {});
    EXPECT_EQ(plain, before);

    const RequestExpectations all = Expect()
                                        .Value("0 uint16 equals 5")
                                        .Value("1 ascii equals a, \"b\"")
                                        .Exception(2)
                                        .MaxMs(250)
                                        .Verify();
    TRequestRecord record = before;
    StoreExpectations(record, all);
    EXPECT_EQ(record.Line(), before.Line());
    QTemporaryDir dir;
    TRequestTable table;
    table.Assign({record});
    table.SaveToFile(dir.filePath("checks.Req"));
    table.LoadFromFile(dir.filePath("checks.Req"));
    EXPECT_EQ(ReadExpectations(table.RecordAt(0)), all);
    StoreExpectations(record, {});
    EXPECT_EQ(record, before);
}

TEST(CheckExpectations, AStoredTextThatIsNoExpectationFailsTheCheck) {
    const struct {
        const char* declaration;
        const char* text;
    } rows[] = {
        {kExpectValuesDeclaration, "\"0 uint16 about 5\""},
        {kExpectExceptionDeclaration, "two"},
        {kExpectMaxMsDeclaration, "99999999999"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        TRequestRecord record = fixtures::RequestRecord({.function = mbfcReadNHoldingRegister});
        record.SetExtraText(QString::fromUtf8(row.declaration), QString::fromUtf8(row.text));
        const CheckEvaluation evaluation =
            EvaluateRun(record, Answered("5"), AddressNotation::Protocol);
        EXPECT_FALSE(evaluation.Passed());
        EXPECT_FALSE(ReadExpectations(record).unreadable.isEmpty());
    }
}

// The outcome, the response time and the values, each an item of its own.
TEST(CheckRun, OutcomeTimeAndValuesAreEachChecked) {
    const struct {
        const char* name;
        RequestExpectations expectations;
        RequestRunResult run;
        std::vector<bool> passed;
    } rows[] = {
        {"no expectation: an answer", {}, Answered("1|2"), {true}},
        {"no expectation: an exception fails", {}, ExceptionAnswer(2), {false}},
        {"the expected exception", Expect().Exception(2), ExceptionAnswer(2), {true}},
        {"another exception", Expect().Exception(2), ExceptionAnswer(3), {false}},
        {"an answer where an exception was expected",
         Expect().Exception(2),
         Answered("1|2"),
         {false}},
        {"time at the limit", Expect().MaxMs(40), Answered("1|2", 40), {true, true}},
        {"time past the limit", Expect().MaxMs(40), Answered("1|2", 41), {true, false}},
        {"values, one wrong",
         Expect().Value("0 uint16 equals 1").Value("1 uint16 equals 3"),
         Answered("1|2"),
         {true, true, false}},
        {"values of a run without answer",
         Expect().Value("0 uint16 equals 1"),
         NoAnswer(),
         {false, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CheckEvaluation evaluation =
            EvaluateRun(ReadOf(mbfcReadNHoldingRegister, 2, row.expectations), row.run,
                        AddressNotation::Protocol);
        std::vector<bool> passed;
        for (const CheckItem& item : evaluation.items)
            passed.push_back(item.passed);
        EXPECT_EQ(passed, row.passed);
        EXPECT_EQ(evaluation.Passed(), std::ranges::all_of(row.passed, [](bool p) { return p; }));
        EXPECT_EQ(evaluation.Reason().isEmpty(), evaluation.Passed());
    }
}

TEST(CheckRun, TheReasonNamesTheRowItsExpectationAndWhatCame) {
    const CheckEvaluation evaluation =
        EvaluateRun(ReadOf(mbfcReadNHoldingRegister, 2, Expect().Value("1 int16 within 0 9")),
                    Answered("1|65535"), AddressNotation::Protocol);
    EXPECT_EQ(evaluation.Reason(), "Expected %MW101 int16 0 to 9, got -1");
}

TEST(CheckRun, ValuesAreReadWithTheRequestsByteSwap) {
    TRequestRecord record =
        ReadOf(mbfcReadNHoldingRegister, 1, Expect().Value("0 uint16 equals 1"));
    EXPECT_FALSE(EvaluateRun(record, Answered("256"), AddressNotation::Protocol).Passed());
    record.SetBoolean(RequestField::SWAP, true);
    EXPECT_TRUE(EvaluateRun(record, Answered("256"), AddressNotation::Protocol).Passed());
}

TEST(CheckRun, ACoilReadChecksItsBits) {
    const TRequestRecord record =
        ReadOf(mbfcReadCoilStatus, 3, Expect().Value("2 uint16 equals 1"));
    EXPECT_TRUE(EvaluateRun(record, Answered("0|0|1"), AddressNotation::Protocol).Passed());
    EXPECT_FALSE(EvaluateRun(record, Answered("1|1|0"), AddressNotation::Protocol).Passed());
}

// What a write puts on the wire, read back from where it went.
TEST(CheckReadBack, TheItemsOfEachWrite) {
    const auto request = [](int function, int length, float value, const char* writeAs = "",
                            const char* writeValue = "") {
        ExecutorRequest write;
        write.function = function;
        write.slave = 1;
        write.address = 40;
        write.length = length;
        write.value = value;
        write.writeAs = QString::fromUtf8(writeAs);
        write.writeValue = QString::fromUtf8(writeValue);
        return write;
    };
    const struct {
        const char* name;
        ExecutorRequest write;
        std::optional<std::vector<std::uint16_t>> items;
        int readFunction;
    } rows[] = {
        {"one register, -1",
         request(mbfcWrite1Register, 1, -1),
         {{0xFFFF}},
         mbfcReadNHoldingRegister},
        {"registers", request(mbfcWriteNRegister, 3, 7), {{7, 7, 7}}, mbfcReadNHoldingRegister},
        {"a typed float",
         request(mbfcWriteNRegister, 2, 0, "float32-abcd", "1.5"),
         {{0x3FC0, 0x0000}},
         mbfcReadNHoldingRegister},
        {"a list of coils",
         request(mbfcWriteNCoil, 3, 0, "list", "1|0|1"),
         {{1, 0, 1}},
         mbfcReadCoilStatus},
        {"one coil", request(mbfcWriteCoil, 1, 1), {{1}}, mbfcReadCoilStatus},
        {"a coil of 2", request(mbfcWriteCoil, 1, 2), std::nullopt, 0},
        {"a read", request(mbfcReadNHoldingRegister, 1, 0), std::nullopt, 0},
        {"a refused value", request(mbfcWriteNRegister, 1, 0, "int16", "40000"), std::nullopt, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WrittenItems(row.write), row.items);
        if (!row.items)
            continue;
        const auto count = static_cast<int>(row.items->size());
        const ExecutorRequest read = ReadBackRequest(row.write, count);
        EXPECT_EQ(read.function, row.readFunction);
        EXPECT_EQ(read.address, 40);
        EXPECT_EQ(read.length, count);
        EXPECT_TRUE(read.writeAs.isEmpty());
        EXPECT_EQ(RequestRefusal(read), std::nullopt);
    }
}

TEST(CheckReadBack, PassesOnlyWhenTheSameItemsCameBack) {
    EXPECT_TRUE(ReadBackItem({1, 65535}, Answered("1|65535")).passed);
    EXPECT_FALSE(ReadBackItem({1, 65535}, Answered("1|65534")).passed);
    const CheckItem silent = ReadBackItem({1}, NoAnswer());
    EXPECT_FALSE(silent.passed);
    EXPECT_EQ(silent.actual, "No answer");
    EXPECT_EQ(silent.expected, "Read back 1");
}
