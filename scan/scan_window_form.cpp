#include "scan/scan_window_form.h"

#include "platform/translation.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

TScanWindow::TScanWindow(std::function<bool()> scanning, std::function<void()> click,
                         QWidget* parent)
    : QDialog(parent), scanning_(std::move(scanning)), click_(std::move(click)) {
    setModal(true);
    ScanBtn = new QPushButton(Translate("Scan"), this);
    ScanBtn->setObjectName("ScanBtn");
    ScanBtn->setAutoDefault(false);
    connect(ScanBtn, &QPushButton::clicked, this, [this] { ScanBtnClick(); });
}

void TScanWindow::AddReportArea(QLayout* layout) {
    ResultMemo = new QPlainTextEdit(this);
    ResultMemo->setObjectName("ResultMemo");
    ResultMemo->setReadOnly(true);
    ResultMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(ResultMemo);
    auto* statusRow = new QWidget(this);
    auto* row = new QHBoxLayout(statusRow);
    row->setContentsMargins(0, 0, 0, 0);
    StatusBar = new QLabel(statusRow);
    StatusBar->setObjectName("StatusBar");
    Progress = new QProgressBar(statusRow);
    Progress->setObjectName("Progress");
    Progress->setRange(0, 1);
    Progress->setValue(0);
    row->addWidget(StatusBar, 1);
    row->addWidget(Progress);
    layout->addWidget(statusRow);
}

void TScanWindow::ScanBtnClick() {
    click_();
    if (!scanning_() && closeAfterScan_) {
        closeAfterScan_ = false;
        close();
    }
}

void TScanWindow::closeEvent(QCloseEvent* event) {
    if (scanning_()) {
        closeAfterScan_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TScanWindow::reject() {
    if (scanning_())
        closeAfterScan_ = true;
    else
        QDialog::reject();
}

void TScanWindow::ShowStatus(const QString& text) {
    StatusBar->setText(text);
}

void TScanWindow::ClearReport() {
    ResultMemo->clear();
}

void TScanWindow::AddReportLine(const QString& line) {
    ResultMemo->appendPlainText(line);
}

void TScanWindow::SetScanCaption(const QString& caption) {
    ScanBtn->setText(caption);
}

void TScanWindow::SetProgress(int done, int total) {
    Progress->setRange(0, std::max(total, 1));
    Progress->setValue(done);
}

void TScanWindow::ShowError(const QString& text) {
    QMessageBox::critical(this, windowTitle(), text);
}
