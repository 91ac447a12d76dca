#include "platform/refusing_validator_form.h"

#include "platform/refusal_balloon_form.h"
#include "platform/translation.h"

#include <QLineEdit>
#include <QTimer>

TRefusingValidator::TRefusingValidator(const QRegularExpression& pattern, QString refusal,
                                       QLineEdit& field)
    : QRegularExpressionValidator(pattern, &field), refusal_(std::move(refusal)),
      balloon_(new TRefusalBalloon(field)) {
    field.setValidator(this);
}

QString TRefusingValidator::Refusal() const {
    return balloon_->Text();
}

void TRefusingValidator::SayRefusalsIn(TFieldNote& note) {
    balloon_->PlaceIn(note);
}

// The note is shown once the key press is over: validate runs in the middle of its handling.
QValidator::State TRefusingValidator::validate(QString& input, int& pos) const {
    const State state = QRegularExpressionValidator::validate(input, pos);
    if (state == Invalid) {
        TRefusalBalloon* balloon = balloon_;
        QTimer::singleShot(0, balloon, [balloon, text = refusal_] { balloon->Show(text); });
    }
    return state;
}

QString IpAddressRule(const QString& fieldName) {
    return Translate("%1 takes four numbers from 0 to 255 joined by dots, such as 192.168.0.10")
        .arg(fieldName);
}

void RefuseAllButIpAddresses(QLineEdit& field, const QString& fieldName) {
    const QString octet = QStringLiteral("(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)");
    new TRefusingValidator(QRegularExpression(QStringLiteral("^%1?(\\.%1?){0,3}$").arg(octet)),
                           IpAddressRule(fieldName), field);
}
