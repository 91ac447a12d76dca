#include "app/main_form.h"
#include "requests/function_codes.h"
#include "requests/request_file.h"
#include "requests/request_form.h"
#include "results/request_watch_form.h"
#include "results/result_grid_form.h"
#include "tests/fixtures/records.h"
#include "tests/ui/demo_window.h"
#include "tests/ui/modal.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class WatchWindowsTest : public uitest::DemoWindowTest {
protected:
    // Three requests to the demo device that each show their own rows.
    void AppendDemoList(TMainForm& main) {
        AppendRequest(main, mbfcReadNHoldingRegister, 100, 3, device.Port(), "Setpoints");
        AppendRequest(main, mbfcReadCoilStatus, 0, 8, device.Port(), "Outputs");
        AppendRequest(main, mbfcReadNInputRegister, 0, 2, device.Port(), "Sensors");
    }

    // "Open in a window" on `row`, as the user picks it with its key.
    static TRequestWatchForm* OpenInAWindow(TMainForm& main, int row) {
        TRequestTable& table = main.Session().Database;
        table.MoveTo(row);
        main.OpenWindowAction->trigger();
        for (TRequestWatchForm* form : main.WatchWindows().Forms()) {
            if (form->Watch().Key() == table.KeyAt(row))
                return form;
        }
        return nullptr;
    }

    static QString FirstLabel(const TRequestWatchForm& form) {
        return form.Grid->model()->index(0, 0).data().toString();
    }

    // A main window that remembers its watch windows in this test's folder, over `requests`.
    std::unique_ptr<TMainForm> OpenOverFile(const QString& requests) {
        const TMainFormFiles files{SettingsPath(), dir.filePath("Corvanel.mod"),
                                   dir.filePath("RecentFiles.json"), dir.filePath("Watch.json")};
        auto main = std::make_unique<TMainForm>(files);
        form = new TRequestForm(main.get());
        main->AttachRequestForm(*form);
        main->show();
        main->LoadFile(requests);
        return main;
    }

    // The window shows the values of a run it saw.
    static bool Read(const TRequestWatchForm& form) {
        return form.StatusLine->text().startsWith("Read at") && form.Grid->model()->rowCount() > 0;
    }
};

} // namespace

TEST_F(WatchWindowsTest, WindowsShowTheirOwnRequestsWhileTheListLoopsAndTheSelectionStays) {
    auto main = OpenWindow();
    AppendDemoList(*main);
    TRequestWatchForm* setpoints = OpenInAWindow(*main, 0);
    TRequestWatchForm* sensors = OpenInAWindow(*main, 2);
    ASSERT_TRUE(setpoints && sensors);
    EXPECT_EQ(OpenInAWindow(*main, 0), setpoints) << "a request has one window";
    EXPECT_EQ(main->WatchWindows().Forms().size(), 2);
    EXPECT_EQ(setpoints->windowTitle(),
              QStringLiteral("Setpoints - 127.0.0.1:%1, slave 1").arg(device.Port()));

    main->KeepSelectionAction->setChecked(true);
    main->Session().Database.MoveTo(1);
    main->LoopCB->setChecked(true);
    QTest::mouseClick(main->RequestAllBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Read(*setpoints) && Read(*sensors), 10000);
    // Each window holds its own request's rows; the main grid stays on the picked request.
    EXPECT_EQ(setpoints->Grid->model()->rowCount(), 3);
    EXPECT_EQ(FirstLabel(*setpoints), "%MW100");
    EXPECT_EQ(sensors->Grid->model()->rowCount(), 2);
    EXPECT_EQ(FirstLabel(*sensors), "%MW0");
    EXPECT_EQ(main->Session().Database.CurrentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(main->ResultRegisterSGrid->model()->rowCount(), 8, 10000);
    EXPECT_EQ(main->ResultRegisterSGrid->model()->index(0, 0).data().toString(), "%M0");
    // The next runs keep updating the windows.
    const QString before = setpoints->StatusLine->text();
    QTRY_VERIFY_WITH_TIMEOUT(setpoints->StatusLine->text() != before, 10000);
    EXPECT_EQ(main->Session().Database.CurrentIndex(), 1);

    QTest::mouseClick(main->RequestAllBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main), 10000);
    uitest::AnswerSaveQuestion(QMessageBox::Discard);
    EXPECT_TRUE(main->close());
}

TEST_F(WatchWindowsTest, WithoutTheOptionTheSelectionFollowsTheRunningRequest) {
    auto main = OpenWindow();
    AppendDemoList(*main);
    EXPECT_FALSE(main->KeepSelectionAction->isChecked());
    main->Session().Database.MoveTo(1);
    QTest::mouseClick(main->RequestAllBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main), 10000);
    EXPECT_EQ(main->Session().Database.CurrentIndex(), 2);
}

TEST_F(WatchWindowsTest, TheWindowsOfAFileReopenWhenItIsLoadedAgain) {
    const QString requests = dir.filePath("plant.Req");
    WriteRequestFile(requests,
                     {fixtures::DemoRequest(device.Port(), mbfcReadNHoldingRegister, 100, 3),
                      fixtures::DemoRequest(device.Port(), mbfcReadCoilStatus, 0, 8),
                      fixtures::DemoRequest(device.Port(), mbfcReadNInputRegister, 0, 2)});
    {
        auto main = OpenOverFile(requests);
        EXPECT_TRUE(main->WatchWindows().Forms().isEmpty());
        OpenInAWindow(*main, 2)->resize(333, 222);
        OpenInAWindow(*main, 0);
        EXPECT_TRUE(main->close());
    }
    auto main = OpenOverFile(requests);
    const QList<TRequestWatchForm*> reopened = main->WatchWindows().Forms();
    ASSERT_EQ(reopened.size(), 2);
    EXPECT_EQ(FirstLabel(*reopened[0]), "%MW0");
    EXPECT_EQ(reopened[0]->size(), QSize(333, 222));
    EXPECT_EQ(FirstLabel(*reopened[1]), "%MW100");
    EXPECT_TRUE(reopened[0]->isVisible());

    // Another file takes the place of the list: its windows go, none of its own open.
    const QString other = dir.filePath("other.Req");
    WriteRequestFile(other, {fixtures::DemoRequest(device.Port(), mbfcReadCoilStatus, 0, 1)});
    main->LoadFile(other);
    EXPECT_TRUE(main->WatchWindows().Forms().isEmpty());
    main->LoadFile(requests);
    EXPECT_EQ(main->WatchWindows().Forms().size(), 2);
}

// After a delete that is not saved, the file's rows are not the list's: a window comes back on
// its own request, never on the one that took its row.
TEST_F(WatchWindowsTest, AWindowComesBackOnItsOwnRequestAfterAnUnsavedDelete) {
    const QString requests = dir.filePath("plant.Req");
    WriteRequestFile(requests,
                     {fixtures::DemoRequest(device.Port(), mbfcReadCoilStatus, 20, 1),
                      fixtures::DemoRequest(device.Port(), mbfcReadNHoldingRegister, 100, 3),
                      fixtures::DemoRequest(device.Port(), mbfcReadNInputRegister, 7, 2)});
    {
        auto main = OpenOverFile(requests);
        OpenInAWindow(*main, 2);
        main->Session().Database.MoveTo(0);
        QTest::mouseClick(main->DelBtn, Qt::LeftButton);
        ASSERT_EQ(main->Session().Database.RecordCount(), 2);
        uitest::AnswerSaveQuestion(QMessageBox::Discard);
        EXPECT_TRUE(main->close());
    }
    auto main = OpenOverFile(requests);
    ASSERT_EQ(main->Session().Database.RecordCount(), 3);
    const QList<TRequestWatchForm*> reopened = main->WatchWindows().Forms();
    ASSERT_EQ(reopened.size(), 1);
    EXPECT_EQ(FirstLabel(*reopened[0]), "%MW7");
}

TEST_F(WatchWindowsTest, AWindowClosesWithItsRequestAndFollowsItsName) {
    auto main = OpenWindow();
    AppendDemoList(*main);
    TRequestWatchForm* outputs = OpenInAWindow(*main, 1);
    ASSERT_NE(outputs, nullptr);
    QPointer<TRequestWatchForm> guard(outputs);
    main->Session().Database.MoveTo(1);
    main->Session().Database.Edit();
    main->Session().Database.Edited().SetString(RequestField::NAME, "Relays");
    main->Session().Database.Post();
    main->Session().RequestsChanged();
    EXPECT_TRUE(outputs->windowTitle().startsWith("Relays - "))
        << outputs->windowTitle().toStdString();

    QTest::mouseClick(main->DelBtn, Qt::LeftButton);
    EXPECT_EQ(main->Session().Database.RecordCount(), 2);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(main->WatchWindows().Forms().isEmpty());
}

TEST_F(WatchWindowsTest, UndoingADeleteBringsBackTheWindowOfItsRequest) {
    auto main = OpenWindow();
    AppendDemoList(*main);
    ASSERT_NE(OpenInAWindow(*main, 1), nullptr);
    const auto titles = [&main] {
        QStringList shown;
        for (const TRequestWatchForm* window : main->WatchWindows().Forms())
            shown << window->windowTitle().section(" - ", 0, 0);
        return shown;
    };
    main->Session().Database.MoveTo(1);
    QTest::mouseClick(main->DelBtn, Qt::LeftButton);
    EXPECT_TRUE(titles().isEmpty());

    main->UndoAction->trigger();
    EXPECT_EQ(titles(), QStringList{"Outputs"});
    main->RedoAction->trigger();
    EXPECT_TRUE(titles().isEmpty());
    main->UndoAction->trigger();
    EXPECT_EQ(titles(), QStringList{"Outputs"});
    // Another undo takes back the list's making, not a window of a request still there.
    main->Session().Database.MoveTo(0);
    QTest::mouseClick(main->DelBtn, Qt::LeftButton);
    main->UndoAction->trigger();
    EXPECT_EQ(titles(), QStringList{"Outputs"});
}

TEST_F(WatchWindowsTest, AWindowTheUserClosesGoesWithItsWatchAndOpensAgain) {
    auto main = OpenWindow();
    AppendDemoList(*main);
    QPointer<TRequestWatchForm> first = OpenInAWindow(*main, 0);
    ASSERT_TRUE(first);
    first->close();
    // Opened again before the closed window is gone: the new window keeps the watch.
    QPointer<TRequestWatchForm> second = OpenInAWindow(*main, 0);
    ASSERT_TRUE(second);
    EXPECT_NE(second.data(), first.data());
    QTRY_VERIFY(first.isNull());
    ASSERT_EQ(main->Session().Watches.All().size(), 1u);
    RunOnce(*main);
    EXPECT_TRUE(second->StatusLine->text().startsWith("Read at"));

    second->close();
    QTRY_VERIFY(second.isNull());
    EXPECT_TRUE(main->Session().Watches.All().empty());
    EXPECT_TRUE(main->WatchWindows().Forms().isEmpty());
}
