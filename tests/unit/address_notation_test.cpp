#include "requests/address_notation.h"
#include "requests/function_codes.h"

#include <gtest/gtest.h>

TEST(AddressNotationTest, EachNotationNamesTheItemItsWay) {
    const struct {
        AddressNotation notation;
        int function;
        std::int64_t address;
        const char* label;
    } cases[] = {
        {AddressNotation::Protocol, mbfcReadNHoldingRegister, 100, "%MW100"},
        {AddressNotation::Protocol, mbfcReadCoilStatus, 0, "%M0"},
        {AddressNotation::Protocol, mbfcReadNHoldingRegister, 70000, "%MW70000"},
        {AddressNotation::OneBased, mbfcReadNHoldingRegister, 100, "101"},
        {AddressNotation::OneBased, mbfcReadCoilStatus, 0, "1"},
        // The wire carries the low 16 bits of an address past 65535.
        {AddressNotation::OneBased, mbfcReadNHoldingRegister, 70000, "4465"},
        {AddressNotation::Modicon, mbfcReadCoilStatus, 0, "00001"},
        {AddressNotation::Modicon, mbfcWriteNCoil, 19, "00020"},
        {AddressNotation::Modicon, mbfcReadInputStatus, 99, "10100"},
        {AddressNotation::Modicon, mbfcReadNInputRegister, 0, "30001"},
        {AddressNotation::Modicon, mbfcReadNHoldingRegister, 100, "40101"},
        {AddressNotation::Modicon, mbfcWrite1Register, 9998, "49999"},
        {AddressNotation::Modicon, mbfcWriteNRegister, 9999, "410000"},
        {AddressNotation::Modicon, mbfcReadNHoldingRegister, 65535, "465536"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddressLabel(c.notation, c.function, c.address), QLatin1String(c.label))
            << c.label;
    }
}

TEST(AddressNotationTest, NamesReadBackAndOthersAreNone) {
    for (const AddressNotation notation :
         {AddressNotation::Protocol, AddressNotation::OneBased, AddressNotation::Modicon})
        EXPECT_EQ(ParseAddressNotation(AddressNotationName(notation).toUpper()), notation);
    for (const char* other : {"", "zero", "modicon "})
        EXPECT_EQ(ParseAddressNotation(QString::fromLatin1(other)), std::nullopt) << other;
}
