#pragma once

#include <QLabel>
#include <QString>
#include <optional>

// A note under an entry field, in its dialog's layout, saying why the field refuses what was
// typed. It takes room only while it says something, so it never covers another control, and
// it wraps to the width of its row rather than widening the dialog. It is named after its field
// ("SlaveAdrEditNote").
class TFieldNote : public QLabel {
public:
    explicit TFieldNote(const QWidget& field);

    // Shows `text`; none hides the note.
    void Say(const std::optional<QString>& text);

    // The height its text takes at the width the layout gave it: the layout asks before it knows
    // that width, and asks again once the note has it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
