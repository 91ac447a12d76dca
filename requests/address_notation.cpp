#include "requests/address_notation.h"

#include "requests/function_codes.h"

#include <array>

namespace {

struct NotationName {
    AddressNotation notation;
    const char* name;
};

constexpr std::array<NotationName, 3> kNames{{
    {AddressNotation::Protocol, "protocol"},
    {AddressNotation::OneBased, "one"},
    {AddressNotation::Modicon, "modicon"},
}};

// The first digit of a Modicon address: the kind of item the function reads or writes.
QChar ModiconKind(int position) {
    switch (position) {
    case mbfcReadInputStatus:
        return u'1';
    case mbfcReadNInputRegister:
        return u'3';
    default:
        return IsCoilFunction(position) ? u'0' : u'4';
    }
}

} // namespace

QString AddressNotationName(AddressNotation notation) {
    for (const NotationName& entry : kNames) {
        if (entry.notation == notation)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

std::optional<AddressNotation> ParseAddressNotation(QStringView name) {
    for (const NotationName& entry : kNames) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.notation;
    }
    return std::nullopt;
}

QString AddressLabel(AddressNotation notation, int position, std::int64_t address) {
    const std::int64_t counted = (address & 0xFFFF) + 1;
    switch (notation) {
    case AddressNotation::Protocol:
        return (IsCoilFunction(position) ? QStringLiteral("%M") : QStringLiteral("%MW")) +
               QString::number(address);
    case AddressNotation::OneBased:
        return QString::number(counted);
    case AddressNotation::Modicon:
        return ModiconKind(position) +
               QStringLiteral("%1").arg(counted, counted > 9999 ? 5 : 4, 10, QLatin1Char('0'));
    }
    return {};
}
