#include "app/noted_button_form.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

constexpr int kPadding = 6;
// The notes wrap at this width when the layout leaves the button its preferred size.
constexpr int kPreferredNotesWidth = 240;

} // namespace

TNotedButton::TNotedButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString TNotedButton::Title() const {
    return text().section(u'\n', 0, 0);
}

QString TNotedButton::Notes() const {
    return text().section(u'\n', 1);
}

QFont TNotedButton::NotesFont() const {
    QFont notes = font();
    notes.setPointSizeF(std::max(6.0, notes.pointSizeF() - 2));
    return notes;
}

int TNotedButton::NotesHeight(int textWidth) const {
    if (Notes().isEmpty())
        return 0;
    return QFontMetrics(NotesFont())
        .boundingRect(QRect(0, 0, std::max(1, textWidth), 10000), Qt::TextWordWrap, Notes())
        .height();
}

int TNotedButton::heightForWidth(int width) const {
    return fontMetrics().height() + NotesHeight(width - 2 * kPadding) + 2 * kPadding;
}

QSize TNotedButton::sizeHint() const {
    const int notesWidth =
        std::min(kPreferredNotesWidth, QFontMetrics(NotesFont()).size(0, Notes()).width());
    const int width = std::max(fontMetrics().horizontalAdvance(Title()), notesWidth) + 2 * kPadding;
    return {width, heightForWidth(width)};
}

QSize TNotedButton::minimumSizeHint() const {
    // As narrow as the title; the notes wrap further.
    const int width = fontMetrics().horizontalAdvance(Title()) + 2 * kPadding;
    return {width, fontMetrics().height() + 2 * kPadding};
}

void TNotedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear(); // the bevel only; the caption is drawn below in two fonts
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QRect area = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const int titleHeight = fontMetrics().height();
    const int notesHeight = NotesHeight(area.width());
    // Title and notes as one block, centred in the button.
    const int top = area.top() + std::max(0, (area.height() - titleHeight - notesHeight) / 2);
    painter.drawText(QRect(area.left(), top, area.width(), titleHeight), Qt::AlignCenter, Title());
    painter.setFont(NotesFont());
    painter.drawText(QRect(area.left(), top + titleHeight, area.width(), notesHeight),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, Notes());
}
