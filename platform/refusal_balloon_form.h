#pragma once

#include "platform/field_note_form.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

// A note under an entry field saying why it refused what was typed. A tool tip would go at the
// release of the very key it explains, so the note is a window of its own, unless the dialog
// gave the field a place for it in its layout; it goes after a few seconds, when the field loses
// the focus, or with the next note.
class TRefusalBalloon : public QObject {
public:
    static constexpr int kShownMs = 5000;

    explicit TRefusalBalloon(QWidget& field);
    ~TRefusalBalloon() override;

    // From now on the notes are said in `note`, under the field in the dialog's layout, where
    // they cover no other control.
    void PlaceIn(TFieldNote& note);

    void Show(const QString& text);
    // The latest note, also after it went: what the user was told.
    const QString& Text() const { return text_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hide();

    QWidget& field_;
    QLabel* label_ = nullptr;
    // A sibling of the field, which may go first.
    QPointer<TFieldNote> placed_;
    QTimer* timer_ = nullptr;
    QString text_;
};
