#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

// A note under an entry field saying why it refused what was typed. A tool tip would go at the
// release of the very key it explains, so the note is a window of its own; it goes after a few
// seconds, when the field loses the focus, or with the next note.
class TRefusalBalloon : public QObject {
public:
    static constexpr int kShownMs = 5000;

    explicit TRefusalBalloon(QWidget& field);
    ~TRefusalBalloon() override;

    void Show(const QString& text);
    // The latest note, also after it went: what the user was told.
    const QString& Text() const { return text_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hide();

    QWidget& field_;
    QLabel* label_ = nullptr;
    QTimer* timer_ = nullptr;
    QString text_;
};
