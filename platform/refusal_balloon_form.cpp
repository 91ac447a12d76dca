#include "platform/refusal_balloon_form.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

TRefusalBalloon::TRefusalBalloon(QWidget& field)
    : QObject(&field), field_(field), label_(new QLabel(nullptr, Qt::ToolTip)),
      timer_(new QTimer(this)) {
    label_->setObjectName("RefusalBalloon");
    label_->setPalette(QToolTip::palette());
    label_->setFont(QToolTip::font());
    label_->setWordWrap(true);
    label_->setMargin(4);
    label_->setFrameStyle(QFrame::Box | QFrame::Plain);
    timer_->setSingleShot(true);
    timer_->setInterval(kShownMs);
    connect(timer_, &QTimer::timeout, this, &TRefusalBalloon::Hide);
    field_.installEventFilter(this);
}

// The label has no parent, being a window of its own: it goes with the field.
TRefusalBalloon::~TRefusalBalloon() {
    delete label_;
}

void TRefusalBalloon::PlaceIn(TFieldNote& note) {
    placed_ = &note;
}

void TRefusalBalloon::Show(const QString& text) {
    text_ = text;
    timer_->start();
    if (placed_)
        return placed_->Say(text);
    label_->setText(text);
    // One line while it fits beside the field's dialog; longer notes wrap.
    const int widest = std::max(field_.window()->width(), 320);
    label_->setWordWrap(label_->fontMetrics().horizontalAdvance(text) + 2 * label_->margin() >
                        widest);
    label_->setMaximumWidth(widest);
    label_->adjustSize();
    label_->move(field_.mapToGlobal(QPoint(0, field_.height())));
    label_->show();
    label_->raise();
}

void TRefusalBalloon::Hide() {
    timer_->stop();
    label_->hide();
    if (placed_)
        placed_->Say(std::nullopt);
}

bool TRefusalBalloon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &field_ && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
        Hide();
    return QObject::eventFilter(watched, event);
}
