#pragma once

#include <QString>

// True for four numbers 0 ... 255 joined by dots, written without leading zeros
// ("10.0.0.1"); "10.0.0", "", "1..2.3", "256.1.1.1" and "010.0.0.1" are not.
bool IsCompleteIpAddress(const QString& text);

// Why `text` is refused as an IP address.
QString IpAddressRefusal(const QString& text);

// The IP address entry of a dialog: the text as typed, and the address it stores. The stored
// address is always complete: a text that is not a complete address is shown but never stored.
class TIpAddressField {
public:
    explicit TIpAddressField(const QString& address) : text_(address), address_(address) {}

    const QString& Text() const { return text_; }
    // Typed or read text; stored as the address when it is complete.
    void SetText(const QString& text);
    bool TextComplete() const { return text_ == address_; }

    const QString& Address() const { return address_; }
    // Returns false, and changes nothing, for a text that is not a complete address.
    bool SetAddress(const QString& address);
    // The field shows the stored address again in place of an incomplete text.
    void ShowAddress() { text_ = address_; }

private:
    QString text_;
    QString address_;
};
