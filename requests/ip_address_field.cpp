#include "requests/ip_address_field.h"

#include "platform/translation.h"

#include <QRegularExpression>

bool IsCompleteIpAddress(const QString& text) {
    // [0-9], not \d, which also takes the digits of other scripts.
    static const QRegularExpression address(QRegularExpression::anchoredPattern(
        QStringLiteral("(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}"
                       "(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])")));
    return address.match(text).hasMatch();
}

void TIpAddressField::SetText(const QString& text) {
    text_ = text;
    if (IsCompleteIpAddress(text))
        address_ = text;
}

bool TIpAddressField::SetAddress(const QString& address) {
    if (!IsCompleteIpAddress(address))
        return false;
    text_ = address_ = address;
    return true;
}

QString IpAddressRefusal(const QString& text) {
    return Translate("\"%1\" is not an IP address: four numbers from 0 to 255 joined by dots, "
                     "such as 192.168.0.10")
        .arg(text);
}
