#include "app/main_form.h"
#include "app/pass_phrase_form.h"
#include "app/program_paths.h"
#include "app/window_usage.h"
#include "help/help_form.h"
#include "platform/event_pump.h"
#include "platform/images_form.h"
#include "platform/tls_settings.h"
#include "platform/translation.h"
#include "requests/request_form.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    // Answered before the application object, which needs a display.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(UsageText(WindowUsage()).c_str(), stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("corvanel %s\n", CORVANEL_VERSION);
        return 0;
    }
    QApplication application(argc, argv);
    LoadProgramTranslations(QCoreApplication::applicationDirPath());
    QApplication::setApplicationName(QStringLiteral("Corvanel"));
    // The desktop matches the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    QApplication::setWindowIcon(ProgramIcon());
    // A link waiting for a device keeps the window painted and "Stop" clickable.
    SetEventPump([] { QCoreApplication::processEvents(); });
    SetPassPhrasePrompt(AskInDialog);

    int status = 0;
    {
        // Every window is created once, the main window first, and lives until the end.
        TMainForm mainForm(BesideProgram(QStringLiteral("Corvanel.ini")),
                           WindowTransports(SerialSettingsPath().toStdString()));
        THelpForm helpForm;
        mainForm.AttachHelpForm(helpForm);
        TRequestForm requestForm(&mainForm);
        mainForm.AttachRequestForm(requestForm);
        mainForm.show();
        status = QApplication::exec();
    }
    return status;
}
