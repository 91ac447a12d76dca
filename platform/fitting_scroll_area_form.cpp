#include "platform/fitting_scroll_area_form.h"

#include <QEvent>
#include <QScreen>
#include <QScrollBar>

namespace {

// What the desktop adds around a window: a title bar and a frame, as tall as the desktops draw
// them, with a little room.
constexpr int kWindowFrameHeight = 72;

} // namespace

TFittingScrollArea::TFittingScrollArea(QWidget* contents, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(contents);
    contents->installEventFilter(this);
}

QSize TFittingScrollArea::sizeHint() const {
    const QWidget* contents = widget();
    const int frame = 2 * frameWidth();
    const int width = contents->sizeHint().width();
    // Notes that wrap make the contents taller at the width they get.
    const int height = contents->hasHeightForWidth() ? contents->heightForWidth(width)
                                                     : contents->sizeHint().height();
    if (height + frame <= maximumHeight())
        return {width + frame, height + frame};
    // Scrolled, the contents keep their width beside the scroll bar.
    return {width + verticalScrollBar()->sizeHint().width() + frame, maximumHeight()};
}

// The contents' layout changed (a panel shown or hidden, a note said): the area's size follows.
bool TFittingScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

int WindowRoomHeight(const QScreen& screen) {
    return screen.availableGeometry().height() - kWindowFrameHeight;
}
