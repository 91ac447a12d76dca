#pragma once

#include "scan/scan_view.h"

#include <QDialog>
#include <functional>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// What both scan windows share: the report, the status text with the progress bar, the scan
// button, and a close that waits for the running scan to end.
class TScanWindow : public QDialog, protected ScanView {
public:
    QPushButton* ScanBtn = nullptr;
    QPlainTextEdit* ResultMemo = nullptr;
    QLabel* StatusBar = nullptr;
    QProgressBar* Progress = nullptr;

protected:
    // `scanning` tells whether a scan runs; `click` is the controller's `ScanBtnClick`.
    TScanWindow(std::function<bool()> scanning, std::function<void()> click, QWidget* parent);
    // Adds the report and the status row at the end of `layout`.
    void AddReportArea(QLayout* layout);

    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    void ShowStatus(const QString& text) override;
    void ClearReport() override;
    void AddReportLine(const QString& line) override;
    void SetScanCaption(const QString& caption) override;
    void SetProgress(int done, int total) override;
    void ShowError(const QString& text) override;

private:
    void ScanBtnClick();

    std::function<bool()> scanning_;
    std::function<void()> click_;
    bool closeAfterScan_ = false;
};
