#pragma once

#include "app/main_form.h"
#include "platform/event_pump.h"
#include "requests/request_form.h"
#include "tests/fixtures/demo_device.h"
#include "tests/fixtures/records.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace uitest {

// The main window over a fresh settings file, against the demo device. Links pump the window's
// events while they wait, as in the program.
class DemoWindowTest : public testing::Test {
protected:
    DemoWindowTest() {
        SetEventPump([] { QCoreApplication::processEvents(); });
    }
    ~DemoWindowTest() override { SetEventPump({}); }

    std::unique_ptr<TMainForm> OpenWindow(TransportSetup transports = WindowTransports()) {
        auto main = std::make_unique<TMainForm>(SettingsPath(), std::move(transports));
        form = new TRequestForm(main.get()); // owned by the window, as in the program
        main->AttachRequestForm(*form);
        main->show();
        return main;
    }

    QString SettingsPath() const { return dir.filePath("Corvanel.ini"); }

    static void AppendRequest(TMainForm& main, int function, int address, int length, quint16 port,
                              const QString& name = {}) {
        main.Session().Database.Append();
        main.Session().Database.Edited() = fixtures::RequestRecord({.function = function,
                                                                    .address = address,
                                                                    .length = length,
                                                                    .port = port,
                                                                    .name = name});
        main.Session().Database.Post();
    }

    static bool Idle(TMainForm& main) {
        return !main.Session().Cycle().CycleBusy && main.RequestBtn->text() == "Request" &&
               main.RequestAllBtn->text() == "Request all";
    }

    // "Request" on the current record, until the window is idle again.
    static void RunOnce(TMainForm& main) {
        QTest::mouseClick(main.RequestBtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Idle(main), 10000);
    }

    fixtures::DemoDevice device;
    QTemporaryDir dir;
    TRequestForm* form = nullptr;
};

} // namespace uitest
