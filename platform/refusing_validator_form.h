#pragma once

#include <QRegularExpressionValidator>
#include <QString>

class QLineEdit;
class TFieldNote;
class TRefusalBalloon;

// The validator of an entry field: what the pattern does not allow is refused at the key, and a
// note under the field says why.
class TRefusingValidator : public QRegularExpressionValidator {
public:
    // Sets itself as the validator of `field`.
    TRefusingValidator(const QRegularExpression& pattern, QString refusal, QLineEdit& field);

    // What the user was last told, empty when nothing was refused.
    QString Refusal() const;
    // Says its refusals in `note`, placed under the field in the dialog's layout.
    void SayRefusalsIn(TFieldNote& note);

    State validate(QString& input, int& pos) const override;

private:
    QString refusal_;
    TRefusalBalloon* balloon_;
};

// What an IP address field named `fieldName` takes.
QString IpAddressRule(const QString& fieldName);

// Digits and dots, four numbers 0 ... 255 at most, for the IP address field named `fieldName`.
void RefuseAllButIpAddresses(QLineEdit& field, const QString& fieldName);
