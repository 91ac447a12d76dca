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
    {"slave 1x reads as none", RequestField::SLAVE, "1x", mbfcReadCoilStatus,
     "Slave 0 out of range (1 to 255)"},
    {"address -1", RequestField::ADDRESS, "-1", mbfcReadCoilStatus,
     "Address -1 out of range (0 to 90000)"},
    {"address 90000", RequestField::ADDRESS, "90000", mbfcReadCoilStatus, nullptr},
    {"address 90001", RequestField::ADDRESS, "90001", mbfcReadCoilStatus,
     "Address 90001 out of range (0 to 90000)"},
    {"length 0", RequestField::LENGTH, "0", mbfcReadCoilStatus, "Length 0 out of range (1 to 250)"},
    {"length 250 coils", RequestField::LENGTH, "250", mbfcReadInputStatus, nullptr},
    {"length 251 coils", RequestField::LENGTH, "251", mbfcWriteNCoil,
     "Length 251 out of range (1 to 250)"},
    {"length 125 registers", RequestField::LENGTH, "125", mbfcReadNInputRegister, nullptr},
    {"length 126 registers", RequestField::LENGTH, "126", mbfcReadNHoldingRegister,
     "Length 126 out of range (1 to 125)"},
    {"length 65537 registers", RequestField::LENGTH, "65537", mbfcWriteNRegister,
     "Length 65537 out of range (1 to 125)"},
    {"single write leaves length alone", RequestField::LENGTH, "0", mbfcWrite1Register, nullptr},
    {"coil value 1", RequestField::VALUE, "1", mbfcWriteCoil, nullptr},
    {"coil value 1.9 truncates to 1", RequestField::VALUE, "1.9", mbfcWriteNCoil, nullptr},
    {"coil value 2", RequestField::VALUE, "2", mbfcWriteCoil, "Value 2 out of range (0 to 1)"},
    {"coil value 256", RequestField::VALUE, "256", mbfcWriteCoil,
     "Value 256 out of range (0 to 1)"},
    {"coil value -1", RequestField::VALUE, "-1", mbfcWriteNCoil, "Value -1 out of range (0 to 1)"},
    {"register value 70000 keeps its low 16 bits", RequestField::VALUE, "70000", mbfcWrite1Register,
     nullptr},
    {"register value 1E20", RequestField::VALUE, "1E20", mbfcWriteNRegister, "Value out of range"},
    {"reads ignore the value", RequestField::VALUE, "1E20", mbfcReadNHoldingRegister, nullptr},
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
              "Address -1 out of range (0 to 90000)");
    EXPECT_EQ(
        RequestFieldError({mbfcWriteNRegister, 1, 0, 1, std::numeric_limits<double>::quiet_NaN()}),
        "Value out of range");
    EXPECT_EQ(RequestFieldError({mbfcWriteNRegister, 255, 90000, 125, -32768}), std::nullopt);
}

} // namespace
