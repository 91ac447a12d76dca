#include "requests/field_ranges.h"
#include "tests/fixtures/records.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct FieldCase {
    const char* name;
    RequestField field;
    const char* text; // the field as a file holds it
    int function;
    const char* error; // nullptr: the request runs
};

// Every field of a stored request at its limits, one past them, wrapped and not a number.
const FieldCase kFieldCases[] = {
    {"slave 0", RequestField::SLAVE, "0", mbfcReadCoilStatus, "Slave 0 out of range (1 to 255)"},
    {"slave 1", RequestField::SLAVE, "1", mbfcReadCoilStatus, nullptr},
    {"slave 255", RequestField::SLAVE, "255", mbfcReadCoilStatus, nullptr},
    {"slave 256", RequestField::SLAVE, "256", mbfcReadCoilStatus,
     "Slave 256 out of range (1 to 255)"},
    {"slave 99999", RequestField::SLAVE, "99999", mbfcReadCoilStatus,
     "Slave 99999 out of range (1 to 255)"},
    {"slave 1x is no number", RequestField::SLAVE, "1x", mbfcReadCoilStatus,
     "Slave needs a whole number from 1 to 255"},
    {"address abc is no number, not 0", RequestField::ADDRESS, "abc", mbfcWrite1Register,
     "Address needs a whole number from 0 to 65535"},
    {"address past every int", RequestField::ADDRESS, "99999999999", mbfcReadCoilStatus,
     "Address 99999999999 out of range (0 to 65535)"},
    {"length 2.5", RequestField::LENGTH, "2.5", mbfcReadNHoldingRegister,
     "Length needs a whole number from 1 to 125"},
    {"a single write leaves an unreadable length alone", RequestField::LENGTH, "x", mbfcWriteCoil,
     nullptr},
    {"address -1", RequestField::ADDRESS, "-1", mbfcReadCoilStatus,
     "Address -1 out of range (0 to 65535)"},
    {"address 65535", RequestField::ADDRESS, "65535", mbfcWrite1Register, nullptr},
    {"address 65536 is not cut to 0", RequestField::ADDRESS, "65536", mbfcWrite1Register,
     "Address 65536 out of range (0 to 65535)"},
    {"address 90000 as the editor takes it", RequestField::ADDRESS, "90000", mbfcReadCoilStatus,
     "Address 90000 out of range (0 to 65535)"},
    {"length 0", RequestField::LENGTH, "0", mbfcReadCoilStatus, "Length 0 out of range (1 to 250)"},
    {"length 250 coils", RequestField::LENGTH, "250", mbfcReadInputStatus, nullptr},
    {"length 251 coils read", RequestField::LENGTH, "251", mbfcReadCoilStatus,
     "Length 251 out of range (1 to 250)"},
    {"length 1968 coils written", RequestField::LENGTH, "1968", mbfcWriteNCoil, nullptr},
    {"length 1969 coils written", RequestField::LENGTH, "1969", mbfcWriteNCoil,
     "Length 1969 out of range (1 to 1968)"},
    {"length 125 registers", RequestField::LENGTH, "125", mbfcReadNInputRegister, nullptr},
    {"length 126 registers", RequestField::LENGTH, "126", mbfcReadNHoldingRegister,
     "Length 126 out of range (1 to 125)"},
    {"length 123 registers written", RequestField::LENGTH, "123", mbfcWriteNRegister, nullptr},
    {"length 124 registers written", RequestField::LENGTH, "124", mbfcWriteNRegister,
     "Length 124 out of range (1 to 123)"},
    {"length 65537 registers", RequestField::LENGTH, "65537", mbfcWriteNRegister,
     "Length 65537 out of range (1 to 123)"},
    {"single write leaves length alone", RequestField::LENGTH, "0", mbfcWrite1Register, nullptr},
    {"coil value 1", RequestField::VALUE, "1", mbfcWriteCoil, nullptr},
    {"coil value 1.9 truncates to 1", RequestField::VALUE, "1.9", mbfcWriteNCoil, nullptr},
    {"coil value 2", RequestField::VALUE, "2", mbfcWriteCoil, "Value 2 out of range (0 to 1)"},
    {"coil value 256", RequestField::VALUE, "256", mbfcWriteCoil,
     "Value 256 out of range (0 to 1)"},
    {"coil value -1", RequestField::VALUE, "-1", mbfcWriteNCoil, "Value -1 out of range (0 to 1)"},
    {"register value -32768", RequestField::VALUE, "-32768", mbfcWrite1Register, nullptr},
    {"register value 65535", RequestField::VALUE, "65535", mbfcWriteNRegister, nullptr},
    {"register value -32769", RequestField::VALUE, "-32769", mbfcWrite1Register,
     "Value -32769 out of range (-32768 to 65535)"},
    {"register value 70000 is not cut to 4464", RequestField::VALUE, "70000", mbfcWrite1Register,
     "Value 70000 out of range (-32768 to 65535)"},
    {"register value 16777217", RequestField::VALUE, "16777217", mbfcReadWriteNRegister,
     "Value 16777217 out of range (-32768 to 65535)"},
    {"register value 2.5 is not rounded", RequestField::VALUE, "2.5", mbfcWrite1Register,
     "Value 2.5 is not a whole number (-32768 to 65535)"},
    {"register value 1E20", RequestField::VALUE, "1E20", mbfcWriteNRegister,
     "Value 1E20 out of range (-32768 to 65535)"},
    {"diagnostics echo 70000", RequestField::VALUE, "70000", mbfcDiagnostics,
     "Value 70000 out of range (-32768 to 65535)"},
    {"a write without a value", RequestField::VALUE, "", mbfcWrite1Register, "Value is missing"},
    {"a coil write without a value", RequestField::VALUE, " ", mbfcWriteCoil, "Value is missing"},
    {"reads ignore the value", RequestField::VALUE, "1E20", mbfcReadNHoldingRegister, nullptr},
    {"reads need none", RequestField::VALUE, "", mbfcReadNHoldingRegister, nullptr},
    {"port 65535", RequestField::PORT, "65535", mbfcReadCoilStatus, nullptr},
    {"port 65536", RequestField::PORT, "65536", mbfcReadCoilStatus,
     "Port 65536 out of range (0 to 65535)"},
    {"port -1", RequestField::PORT, "-1", mbfcReadCoilStatus, "Port -1 out of range (0 to 65535)"},
};

TEST(RecordFieldErrors, EachFieldAtAndBeyondItsLimits) {
    for (const FieldCase& c : kFieldCases) {
        SCOPED_TRACE(c.name);
        TRequestRecord record = fixtures::RequestRecord({.function = c.function});
        record.SetText(c.field, QString::fromLatin1(c.text));
        const std::vector<RecordFieldError> errors = RecordFieldErrors(record);
        if (!c.error) {
            EXPECT_TRUE(errors.empty()) << errors.front().text.toStdString();
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.front().field, c.field);
        EXPECT_EQ(errors.front().text, c.error);
    }
}

// The items from ADDRESS on end at 65535: a request never wraps round to register 0.
TEST(RecordFieldErrors, ItemsPastTheLastAddressMarkTheLength) {
    const struct {
        int function;
        int address;
        int length;
        const char* error;
    } cases[] = {
        {mbfcReadNHoldingRegister, 65535, 1, nullptr},
        {mbfcReadNHoldingRegister, 65535, 2, "2 items from address 65535 run past address 65535"},
        {mbfcWriteNCoil, 64000, 1968, "1968 items from address 64000 run past address 65535"},
        {mbfcWriteNCoil, 63568, 1968, nullptr},
        {mbfcWrite1Register, 65535, 5, nullptr}, // one register whatever LENGTH says
        {mbfcReadWriteNRegister, 65530, 7, "7 items from address 65530 run past address 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.function << ' ' << c.address << ' ' << c.length);
        const TRequestRecord record = fixtures::RequestRecord(
            {.function = c.function, .address = c.address, .length = c.length, .value = 1});
        const std::vector<RecordFieldError> errors = RecordFieldErrors(record);
        if (!c.error) {
            EXPECT_TRUE(errors.empty()) << errors.front().text.toStdString();
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.front().field, RequestField::LENGTH);
        EXPECT_EQ(errors.front().text, c.error);
    }
}

TEST(RecordFieldErrors, UnknownFunctionIsTheOnlyErrorItsLengthCannotBeJudged) {
    TRequestRecord record = fixtures::RequestRecord({.length = 0});
    record.SetString(RequestField::FUNCTION, "ReadEverything");
    const std::vector<RecordFieldError> errors = RecordFieldErrors(record);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().field, RequestField::FUNCTION);
    EXPECT_EQ(errors.front().text, "Unknown function");
}

TEST(RequestFieldError, NamesTheFirstFieldOutOfRange) {
    EXPECT_EQ(RequestFieldError({-1, 0, -1, 0, 0}), "Unknown function");
    EXPECT_EQ(RequestFieldError({mbfcReadCoilStatus, 300, -1, 0, 0}),
              "Slave 300 out of range (1 to 255)");
    EXPECT_EQ(RequestFieldError({mbfcReadCoilStatus, 1, -1, 0, 0}),
              "Address -1 out of range (0 to 65535)");
    EXPECT_EQ(
        RequestFieldError({mbfcWriteNRegister, 1, 0, 1, std::numeric_limits<double>::quiet_NaN()}),
        "Value out of range (-32768 to 65535)");
    EXPECT_EQ(RequestFieldError({mbfcWriteNRegister, 255, 65413, 123, -32768}), std::nullopt);
    // A typed write's own value and count go in VALUE's place; a diagnostics counter sends none.
    EXPECT_EQ(RequestFieldError({mbfcWriteNRegister, 1, 65535, 1, std::nullopt, true}),
              std::nullopt);
    EXPECT_EQ(RequestFieldError({mbfcDiagnostics, 1, 0, 1, std::nullopt, false, 11}), std::nullopt);
    EXPECT_EQ(RequestFieldError({mbfcDiagnostics, 1, 0, 1, std::nullopt, false, 0}),
              "Value is missing");
}

} // namespace
