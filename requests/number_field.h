#pragma once

#include <QString>
#include <optional>

// A number entry of a dialog: it holds the text as typed, and its value is that text read as
// a decimal integer and limited to the range. Text that is no integer gives the lower end.
class TNumberField {
public:
    // A hexadecimal field shows its values as "0x00F2" and also takes them typed in decimal:
    // masks are thought of in bits, but a value copied from elsewhere is often decimal.
    enum class Base { Decimal, Hexadecimal };

    TNumberField(int minimum, int maximum, int initial, Base base = Base::Decimal);

    const QString& Text() const { return text_; }
    // The user's text: the field is typed into.
    void SetText(const QString& text) {
        text_ = text;
        typed_ = true;
    }
    // A stored value shown as its text, not limited: not typed.
    void ShowStored(const QString& text) {
        text_ = text;
        typed_ = false;
    }
    // Whether the user typed the text since the program last set it.
    bool Typed() const { return typed_; }

    int Value() const;
    // A value set by the program is limited to the range before it is shown; not typed.
    void SetValue(int value);
    // How the field shows `value`: "0x00F2" in a hexadecimal field.
    QString Shown(int value) const;

    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    void SetMaximum(int maximum) { maximum_ = maximum; }

    // Why the typed text cannot be stored, naming the field and its range: it is no integer or
    // lies outside the range. None when it can.
    std::optional<QString> Refusal(const QString& fieldName) const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

private:
    int Limit(long long value) const;
    bool TypedInHex() const;
    std::optional<long long> TypedNumber() const;

    int minimum_;
    int maximum_;
    QString text_;
    bool typed_ = false;
    bool enabled_ = true;
    Base base_;
};
