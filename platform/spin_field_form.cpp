#include "platform/spin_field_form.h"

#include "platform/refusal_balloon_form.h"
#include "platform/translation.h"

#include <QLineEdit>
#include <QTimer>

TSpinField::TSpinField(QString fieldName, int minimum, int maximum, QWidget* parent)
    : QSpinBox(parent), fieldName_(std::move(fieldName)), balloon_(new TRefusalBalloon(*this)) {
    setRange(minimum, maximum);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

QString TSpinField::Refusal() const {
    return balloon_->Text();
}

// The text without the prefix and suffix the field shows around the number.
QString TSpinField::Number(const QString& input) const {
    QString number = input;
    if (!prefix().isEmpty() && number.startsWith(prefix()))
        number.remove(0, prefix().size());
    if (!suffix().isEmpty() && number.endsWith(suffix()))
        number.chop(suffix().size());
    return number.trimmed();
}

QValidator::State TSpinField::validate(QString& input, int& pos) const {
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state == QValidator::Invalid)
        Refuse(Number(input));
    return state;
}

// Called when the field is left with a number that is not acceptable; the value before it
// stays.
void TSpinField::fixup(QString& input) const {
    Refuse(Number(input));
    QSpinBox::fixup(input);
}

// The note is shown once the key press that caused it is over; validate and fixup are const
// and run in the middle of the field's own handling.
void TSpinField::Refuse(const QString& typed) const {
    bool whole = false;
    const long long number = typed.toLongLong(&whole);
    const QString text = whole ? Translate("%1 %2 out of range (%3 to %4)")
                                     .arg(fieldName_)
                                     .arg(number)
                                     .arg(minimum())
                                     .arg(maximum())
                               : Translate("%1 needs a whole number from %2 to %3")
                                     .arg(fieldName_)
                                     .arg(minimum())
                                     .arg(maximum());
    TRefusalBalloon* balloon = balloon_;
    QTimer::singleShot(0, balloon, [balloon, text] { balloon->Show(text); });
}
