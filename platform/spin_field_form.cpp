#include "platform/spin_field_form.h"

#include "platform/number_refusal.h"
#include "platform/refusal_balloon_form.h"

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

void TSpinField::SayRefusalsIn(TFieldNote& note) {
    balloon_->PlaceIn(note);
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
    const std::optional<QString> text = TypedNumberRefusal(fieldName_, typed, minimum(), maximum());
    if (!text)
        return;
    TRefusalBalloon* balloon = balloon_;
    QTimer::singleShot(0, balloon, [balloon, text = *text] { balloon->Show(text); });
}
