#pragma once

#include "execution/poll_interval.h"
#include "execution/tcp_timeouts.h"
#include "platform/spin_field_form.h"

#include <QDialog>

class QGridLayout;

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// `TSetupIPForm`: the two TCP time-outs, whether answers from any unit identifier are taken,
// whether requests keep their connection open, the wait between two runs of a cycle over
// TCP, and whether connections go over TLS with which certificates. Every change takes effect
// as it is made; there is no cancel.
class TSetupIPForm : public QDialog {
public:
    TSetupIPForm(TcpTimeouts& timeouts, PollInterval& pollInterval, QWidget* parent = nullptr);

    TSpinField* ReqTimeoutEdit = nullptr;
    TSpinField* ConnectTimeoutEdit = nullptr;
    TSpinField* PollIntervalEdit = nullptr;
    QCheckBox* AnyUnitCB = nullptr;
    // "Keep connection open", and after how long unused it closes.
    QCheckBox* SideBySideCB = nullptr;
    QCheckBox* KeepConnectionCB = nullptr;
    TSpinField* IdleCloseEdit = nullptr;
    // "Connect over TLS", the files it checks and shows, and the client certificate's role.
    QCheckBox* TlsCB = nullptr;
    QLineEdit* CaFileEdit = nullptr;
    QLineEdit* PinnedFileEdit = nullptr;
    QLineEdit* CertFileEdit = nullptr;
    QLineEdit* KeyFileEdit = nullptr;
    QLabel* RoleLabel = nullptr;
    QPushButton* OkBtn = nullptr;

protected:
    // The time-outs may have been loaded from a file since the dialog was last open.
    void showEvent(QShowEvent* event) override;

private:
    TSpinField* TimeoutEdit(const QString& fieldName);
    // A path entry with its "..." button; the entry.
    QLineEdit* FileEdit(QGridLayout* layout, const char* objectName, const QString& label, int row);
    // The next free row.
    int AddTlsFields(QGridLayout* layout, int row);
    void ShowTimeouts();
    void ShowTls();
    // Takes the TLS fields into the setup.
    void ApplyTls();

    TcpTimeouts& timeouts_;
    PollInterval& pollInterval_;
};

// The "Poll interval" field of both setup dialogs, 0 to 3 600 000 ms.
TSpinField* NewPollIntervalEdit(QWidget* parent);

// The row of a number of milliseconds at `row` of a setup dialog's three columns: its label, the
// field and "ms", and under the field the place of the note that says why it refused a number.
// The next free row.
int AddMillisecondsRow(QGridLayout* layout, int row, const QString& label, TSpinField* edit);
