#include "requests/number_field.h"

#include "platform/number_refusal.h"

#include <algorithm>

TNumberField::TNumberField(int minimum, int maximum, int initial)
    : minimum_(minimum), maximum_(maximum) {
    SetValue(initial);
}

int TNumberField::Value() const {
    bool ok = false;
    // Read wide so that a typed "99999999999" is limited, not taken as garbage.
    const long long value = text_.trimmed().toLongLong(&ok);
    return ok ? Limit(value) : minimum_;
}

void TNumberField::SetValue(int value) {
    text_ = QString::number(Limit(value));
    typed_ = false;
}

int TNumberField::Limit(long long value) const {
    return static_cast<int>(std::clamp<long long>(value, minimum_, maximum_));
}

std::optional<QString> TNumberField::Refusal(const QString& fieldName) const {
    return TypedNumberRefusal(fieldName, text_, minimum_, maximum_);
}
