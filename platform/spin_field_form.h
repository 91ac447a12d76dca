#pragma once

#include <QSpinBox>
#include <QString>

class TFieldNote;
class TRefusalBalloon;

// A number field of a dialog that refuses a number outside its range and says why, naming the
// field and its range, instead of dropping the key in silence or bringing the number into the
// range: a keystroke that would leave the range is refused, and a number that is not finished
// when the field is left (below the range, or nothing) gives way to the value before it.
class TSpinField : public QSpinBox {
public:
    TSpinField(QString fieldName, int minimum, int maximum, QWidget* parent);

    // What the user was last told, empty when nothing was refused.
    QString Refusal() const;
    // Says its refusals in `note`, placed under the field in the dialog's layout.
    void SayRefusalsIn(TFieldNote& note);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    void Refuse(const QString& typed) const;
    QString Number(const QString& input) const;

    QString fieldName_;
    TRefusalBalloon* balloon_;
};
