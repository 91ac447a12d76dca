#pragma once

#include <QPushButton>

// A push button whose caption is a title line and note lines below it ("Add", then what the
// other mouse buttons do). The notes are drawn in a smaller font and wrap to the button's
// width, so the caption fits however wide the window is; `text()` is the whole caption.
class TNotedButton : public QPushButton {
public:
    TNotedButton(const QString& caption, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString Title() const;
    QString Notes() const;
    QFont NotesFont() const;
    int NotesHeight(int textWidth) const;
};
