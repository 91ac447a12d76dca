#include "app/main_form.h"
#include "platform/event_pump.h"
#include "requests/request_form.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvanel"));
    // A link waiting for a device keeps the window painted and "Stop" clickable.
    SetEventPump([] { QCoreApplication::processEvents(); });

    // Every window is created once, the main window first, and lives until the end.
    TMainForm mainForm;
    TRequestForm requestForm(&mainForm);
    mainForm.AttachRequestForm(requestForm);

    mainForm.show();
    return QApplication::exec();
}
