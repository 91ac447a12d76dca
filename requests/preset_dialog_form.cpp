#include "requests/preset_dialog_form.h"

#include <QFileDialog>

QString ChoosePresetFile(QWidget* parent, bool save) {
    QFileDialog dialog(parent);
    dialog.setObjectName(save ? "SaveIpDlg" : "OpenIpDlg");
    dialog.setNameFilter(QStringLiteral("Ip (*.Ip)"));
    dialog.setDefaultSuffix(QStringLiteral("Ip"));
    dialog.setDirectory(QStringLiteral("."));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
