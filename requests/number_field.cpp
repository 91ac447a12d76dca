#include "requests/number_field.h"

#include "platform/number_refusal.h"

#include <algorithm>

namespace {

constexpr int kHexDigits = 4;

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

TNumberField::TNumberField(int minimum, int maximum, int initial, Base base)
    : minimum_(minimum), maximum_(maximum), base_(base) {
    SetValue(initial);
}

int TNumberField::Value() const {
    const std::optional<long long> value = TypedNumber();
    return value ? Limit(*value) : minimum_;
}

bool TNumberField::TypedInHex() const {
    return base_ == Base::Hexadecimal &&
           text_.trimmed().startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
}

// Read wide so that a typed "99999999999" is limited, not taken as garbage.
std::optional<long long> TNumberField::TypedNumber() const {
    bool ok = false;
    long long value = 0;
    if (TypedInHex()) {
        const QString digits = text_.trimmed().mid(2);
        // The conversion alone would also take a sign or blanks after "0x".
        if (!digits.isEmpty() && std::all_of(digits.begin(), digits.end(), IsHexDigit))
            value = digits.toLongLong(&ok, 16);
    } else {
        value = text_.trimmed().toLongLong(&ok);
    }
    return ok ? std::optional<long long>(value) : std::nullopt;
}

void TNumberField::SetValue(int value) {
    text_ = Shown(Limit(value));
    typed_ = false;
}

QString TNumberField::Shown(int value) const {
    if (base_ == Base::Decimal || value < 0)
        return QString::number(value);
    return QStringLiteral("0x") +
           QString::number(value, 16).toUpper().rightJustified(kHexDigits, QLatin1Char('0'));
}

int TNumberField::Limit(long long value) const {
    return static_cast<int>(std::clamp<long long>(value, minimum_, maximum_));
}

std::optional<QString> TNumberField::Refusal(const QString& fieldName) const {
    if (!TypedInHex())
        return TypedNumberRefusal(fieldName, text_, minimum_, maximum_);
    const std::optional<long long> value = TypedNumber();
    // The one wording of a text that is no number; in range a hex text needs no other check.
    if (!value)
        return TypedNumberRefusal(fieldName, text_, minimum_, maximum_);
    // Said as typed: "0x1FFFF" is what the user sees in the field, not 131071.
    if (*value < minimum_ || *value > maximum_)
        return OutOfRangeText(fieldName, text_.trimmed(), minimum_, maximum_);
    return std::nullopt;
}
