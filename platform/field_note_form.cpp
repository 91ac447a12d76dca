#include "platform/field_note_form.h"

#include <QResizeEvent>
#include <QToolTip>

TFieldNote::TFieldNote(const QWidget& field) : QLabel(field.parentWidget()) {
    setObjectName(field.objectName() + QStringLiteral("Note"));
    // The look of the notes that stand over a field in the other dialogs.
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(2);
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    hide();
}

void TFieldNote::Say(const std::optional<QString>& text) {
    if (text)
        setText(*text);
    setVisible(text.has_value());
}

QSize TFieldNote::sizeHint() const {
    return {0, heightForWidth(width())};
}

QSize TFieldNote::minimumSizeHint() const {
    return sizeHint();
}

void TFieldNote::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
}
