#pragma once

#include "platform/repaint_throttle.h"
#include "results/line_log.h"

#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

class QCheckBox;
class QHBoxLayout;
class QPushButton;

// A read-only memo that shows the lines of a log, as the log hands them over. While runs come
// fast the lines are kept and shown together, in their order, at most every repaint gap.
class TLogMemo : public QPlainTextEdit, public TLineLogView {
public:
    explicit TLogMemo(QWidget* parent = nullptr);

    void AppendLine(const QString& line) override;
    void RemoveFirstLine() override;
    void ClearLines() override;

    // While `busy` says yes, changes are gathered; otherwise each shows at once.
    void CoalesceWhile(std::function<bool()> busy);
    // The gathered changes, now.
    void FlushLines();

private:
    void ShowGathered();

    // Lines logged and not yet in the document, oldest first.
    QStringList gathered_;
    // Lines of the document the log has dropped since it was last brought up to date.
    int droppedShown_ = 0;
    int shownLines_ = 0;
    TRepaintThrottle repaint_{[this] { ShowGathered(); }};
};

// A tool window over one log: "Stay on top", "Clear", and the log told whether the window is
// shown, since lines are added only while it is. The log must outlive the window, which is its
// view until the window is destroyed.
class TLogWindow : public QWidget {
public:
    ~TLogWindow() override;

    // The window's check box in the main window: shows and raises the window, or hides it.
    void ShowWindow(bool shown);

    // The user closed the window; the main window clears its check box.
    std::function<void()> onClosed;

    TLogMemo* Memo = nullptr;
    QCheckBox* StayOnTopCB = nullptr;
    QPushButton* ClearBtn = nullptr;

protected:
    TLogWindow(TLineLog& log, const QString& caption, const QString& memoLabel, QWidget* parent);

    // The row of check boxes and "Clear" under the memo, for the windows to add to.
    QHBoxLayout* ButtonRow = nullptr;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StayOnTopCBClick(bool checked);
    void CentreOnParent();

    TLineLog& log_;
    bool placed_ = false;
};
