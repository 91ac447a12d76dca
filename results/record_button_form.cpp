#include "results/record_button_form.h"

#include "platform/translation.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSignalBlocker>

TRecordButton::TRecordButton(TRunRecording& recording, QWidget* parent)
    : QPushButton(Translate("Record..."), parent), recording_(recording) {
    setObjectName("RecordBtn");
    setCheckable(true);
    choosePath = [this] { return AskForPath(); };
    connect(this, &QPushButton::toggled, this, [this](bool down) { Toggled(down); });
}

void TRecordButton::RecordingFailed(const QString& message) {
    const QString path = recording_.Path();
    SetDown(false);
    ShowFailure(path, message);
}

void TRecordButton::Toggled(bool down) {
    if (!down) {
        recording_.Stop();
        return;
    }
    const QString path = choosePath();
    if (path.isEmpty()) {
        SetDown(false);
        return;
    }
    if (const std::optional<QString> error = recording_.Start(path)) {
        SetDown(false);
        ShowFailure(path, *error);
    }
}

void TRecordButton::SetDown(bool down) {
    const QSignalBlocker quiet(this);
    setChecked(down);
}

void TRecordButton::ShowFailure(const QString& path, const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Warning, Translate("Record..."),
                                Translate("Recording to %1 stopped: %2").arg(path, message),
                                QMessageBox::Ok, this);
    box->setObjectName("RecordFailureBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QString TRecordButton::AskForPath() {
    // The runs are appended to a file that exists, so there is nothing to confirm.
    return QFileDialog::getSaveFileName(this, Translate("Record runs to"), QString(),
                                        Translate("CSV files (*.csv);;All files (*)"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}
