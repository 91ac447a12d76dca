#include "app/main_form.h"
#include "app/program_paths.h"
#include "app/translation.h"
#include "execution/modbus_com.h"
#include "execution/modbus_ip.h"
#include "platform/event_pump.h"
#include "requests/request_form.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    LoadTranslations(QCoreApplication::applicationDirPath() + QStringLiteral("/locale"),
                     SystemLanguages());
    QApplication::setApplicationName(QStringLiteral("Corvanel"));
    // A link waiting for a device keeps the window painted and "Stop" clickable.
    SetEventPump([] { QCoreApplication::processEvents(); });
    CreateTcpClient();
    // The serial section lives in "Corvanel.ini" of the working folder.
    CreateSerialMaster();

    int status = 0;
    {
        // Every window is created once, the main window first, and lives until the end.
        TMainForm mainForm(BesideProgram(QStringLiteral("Corvanel.ini")));
        TRequestForm requestForm(&mainForm);
        mainForm.AttachRequestForm(requestForm);
        mainForm.show();
        status = QApplication::exec();
    }
    FreeTcpClient();
    FreeSerialMaster();
    return status;
}
