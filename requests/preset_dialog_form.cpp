#include "requests/preset_dialog_form.h"

#include "platform/translation.h"

#include <QFileDialog>
#include <QMenu>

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

QMenu* BuildPresetMenu(QWidget* owner, std::initializer_list<QWidget*> targets,
                       const std::function<void()>& load, const std::function<void()>& save) {
    auto* menu = new QMenu(owner);
    menu->setObjectName("IpPopupMenu");
    menu->addAction(Translate("Load"), owner, load);
    menu->addAction(Translate("Save"), owner, save);
    for (QWidget* target : targets) {
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(target, &QWidget::customContextMenuRequested, owner,
                         [menu, target](QPoint at) { menu->popup(target->mapToGlobal(at)); });
    }
    return menu;
}
