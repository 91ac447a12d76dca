#pragma once

#include "results/line_log.h"

#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

class QCheckBox;
class QHBoxLayout;
class QPushButton;

// A read-only memo that shows the lines of a log, as the log hands them over.
class TLogMemo : public QPlainTextEdit, public TLineLogView {
public:
    explicit TLogMemo(QWidget* parent = nullptr);

    void AppendLine(const QString& line) override;
    void RemoveFirstLine() override;
    void ClearLines() override;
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
