#pragma once

#include <QScrollArea>

class QScreen;

// A scroll area as large as its contents up to its maximum height: a dialog taller than the
// screen scrolls its fields rather than running off the screen, and one that fits shows them all
// without a scroll bar. It follows its contents as they show and hide fields.
class TFittingScrollArea : public QScrollArea {
public:
    TFittingScrollArea(QWidget* contents, QWidget* parent);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The height a window can take on `screen`, its title bar and frame set aside.
int WindowRoomHeight(const QScreen& screen);
