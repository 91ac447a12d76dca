#include "app/main_form.h"
#include "execution/setup_ip_form.h"
#include "requests/function_codes.h"
#include "requests/request_form.h"
#include "requests/request_grid_form.h"
#include "requests/write_fields.h"
#include "results/result_grid_form.h"
#include "tests/fixtures/records.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/ui/modal.h"
#include "tests/ui/typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using uitest::WhenModal;

// Answers every request at once, so that a looping walk moves the cursor on every tick.
class InstantExecutor : public RequestExecutor {
public:
    ExecutorResult Execute(const Request&) override {
        ExecutorResult result;
        result.outcome = Outcome::Success;
        result.end = RunEnd::Success;
        result.outcomeText = QStringLiteral("Ok");
        result.answer = QStringLiteral("1");
        return result;
    }
};

class MainFormTest : public testing::Test {
protected:
    MainFormTest() {
        main.AttachRequestForm(form);
        main.show();
    }

    void AppendRequest(const QString& name, int slave,
                       std::function<void(TRequestRecord&)> more = {}) {
        main.Session().Database.Append();
        TRequestRecord& record = main.Session().Database.Edited();
        record = fixtures::RequestRecord({.slave = slave,
                                          .name = name,
                                          .created = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))});
        if (more)
            more(record);
        main.Session().Database.Post();
        // The test filled the table behind the window.
        static_cast<TRequestGridModel*>(Grid().model())->Refresh();
        Grid().ShowCurrentRecord(main.Session().Database.CurrentIndex());
    }

    void AppendNamed(std::initializer_list<const char*> names) {
        for (const char* name : names)
            AppendRequest(name, 1);
    }

    TRequestGrid& Grid() { return *main.RequestDBGrid; }

    // The names as the grid shows them, and the selected row.
    QStringList GridNames() {
        QStringList names;
        const int column = TRequestGridModel::FieldColumn(RequestField::NAME);
        for (int row = 0; row < Grid().model()->rowCount(); ++row)
            names << Grid().model()->index(row, column).data().toString();
        return names;
    }

    int SelectedRow() {
        const auto rows = Grid().selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }

    void ClickRow(int row) {
        const QRect cell = Grid().visualRect(Grid().model()->index(row, 3));
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, cell.center());
    }

    void DoubleClickRow(int row) {
        const QRect cell = Grid().visualRect(Grid().model()->index(row, 3));
        // The view takes a double click only on the row its press went to.
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, cell.center());
    }

    // A key of the whole window, pressed with the grid in focus.
    void KeyInWindow(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // The keys of the window work in the active window. The offscreen platform leaves a
        // closed dialog the active one; another window in between gives it back to the main one.
        if (QApplication::activeWindow() != &main) {
            QWidget other;
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        }
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&Grid(), key, modifiers);
    }

    QTemporaryDir dir;
    TMainForm main{dir.filePath("Corvanel.ini")};
    TRequestForm form{&main};
};

using uitest::PickFunction;
using uitest::Retype;

} // namespace

TEST_F(MainFormTest, StartsOnModbusIpWithAnEmptyListAndTheWelcome) {
    EXPECT_EQ(main.ActiveTransport(), TransportKind::Tcp);
    EXPECT_EQ(Grid().model()->rowCount(), 0);
    EXPECT_EQ(main.StatusText->text(), "Welcome...");
    EXPECT_EQ(Grid().toolTip(), "Double click to edit");
    EXPECT_EQ(main.AddBtn->text(),
              "Add\nRight-click to duplicate request\nMiddle-click to "
              "duplicate request automatically and to increment slave address");
    EXPECT_EQ(main.AddBtn->toolTip(), main.AddBtn->text());
}

TEST_F(MainFormTest, TheLogoLeadsToTheAboutPage) {
    EXPECT_EQ(main.Logo->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(main.Logo, Qt::LeftButton);
    EXPECT_EQ(main.ActiveTransport(), TransportKind::About);
    EXPECT_EQ(main.PageStack->currentWidget(), main.AboutPage);
}

TEST_F(MainFormTest, TheAddCaptionFitsTheNarrowestWindow) {
    main.resize(main.minimumWidth(), 600);
    QApplication::processEvents();
    EXPECT_LE(main.width(), main.minimumWidth());
    const QRect add = main.AddBtn->geometry();
    const QRect parent = main.AddBtn->parentWidget()->rect();
    EXPECT_TRUE(parent.contains(add)) << add.width() << "x" << add.height();
    EXPECT_GE(add.height(), main.AddBtn->heightForWidth(add.width()));
}

TEST_F(MainFormTest, AddTakesTheEditorsRequestInFrontOfTheSelectedOne) {
    AppendNamed({"a", "b", "c"});
    ClickRow(1);
    EXPECT_EQ(main.Session().Database.CurrentIndex(), 1);
    WhenModal<TRequestForm>([](TRequestForm& editor) {
        EXPECT_TRUE(editor.IpPanel->isVisible());
        QTest::keyClicks(editor.NameEdit, "pump");
        PickFunction(editor, mbfcReadNHoldingRegister);
        Retype(editor.VarLengthEdit, "10");
        QTest::keyClick(editor.VarLengthEdit, Qt::Key_Return);
    });
    QTest::mouseClick(main.AddBtn, Qt::LeftButton);
    EXPECT_EQ(GridNames(), QStringList({"a", "pump", "b", "c"}));
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(main.Session().Database.AsString(RequestField::FUNCTION), "ReadNHoldingRegister");
    EXPECT_EQ(main.Session().Database.AsInteger(RequestField::LENGTH), 10);
}

TEST_F(MainFormTest, EscapeAddsNothing) {
    WhenModal<TRequestForm>([](TRequestForm& editor) {
        QTest::keyClicks(editor.NameEdit, "never");
        QTest::keyClick(editor.NameEdit, Qt::Key_Escape);
        EXPECT_FALSE(editor.isVisible());
    });
    QTest::mouseClick(main.AddBtn, Qt::LeftButton);
    EXPECT_EQ(Grid().model()->rowCount(), 0);
    EXPECT_EQ(form.Editor().ModalResult(), TRequestEditor::kModalCancel);
}

TEST_F(MainFormTest, RightAndMiddleClickDuplicateTheSelectedRequest) {
    struct Case {
        Qt::MouseButton button;
        int slave;
        int copySlave;
    };
    const Case cases[] = {
        {Qt::RightButton, 7, 7}, {Qt::MiddleButton, 7, 8}, {Qt::MiddleButton, 255, 255}};
    for (const Case& c : cases) {
        main.Session().Database.Open();
        AppendRequest("x", c.slave, [](TRequestRecord& record) {
            record.SetInteger(RequestField::RESULT, 1);
            record.SetString(RequestField::DATA, "1");
        });
        AppendRequest("y", 1);
        ClickRow(0);
        QTest::mouseClick(main.AddBtn, c.button);
        ASSERT_EQ(main.Session().Database.RecordCount(), 3);
        EXPECT_EQ(SelectedRow(), 0);
        TRequestRecord expected = main.Session().Database.RecordAt(1);
        expected.SetInteger(RequestField::SLAVE, c.copySlave);
        // A copy for another slave has not run yet: no result of the original's.
        if (c.copySlave != c.slave) {
            expected.Clear(RequestField::RESULT);
            expected.Clear(RequestField::DATA);
        }
        EXPECT_EQ(main.Session().Database.RecordAt(0), expected) << c.slave;
        EXPECT_EQ(GridNames(), QStringList({"x", "x", "y"}));
    }
}

TEST_F(MainFormTest, ListButtonsDeleteMoveAndClear) {
    AppendNamed({"a", "b", "c"});
    struct Step {
        QPushButton* button;
        QStringList names;
        int selected;
    };
    ClickRow(0);
    const Step steps[] = {
        {main.OrderDownBtn, {"b", "a", "c"}, 1},
        {main.OrderDownBtn, {"b", "c", "a"}, 2},
        {main.OrderDownBtn, {"b", "c", "a"}, 2},
        {main.OrderUpBtn, {"b", "a", "c"}, 1},
        {main.DelBtn, {"b", "c"}, 1},
        {main.ClearBtn, {}, -1},
        {main.DelBtn, {}, -1},
    };
    for (const Step& step : steps) {
        QTest::mouseClick(step.button, Qt::LeftButton);
        EXPECT_EQ(GridNames(), step.names) << step.button->objectName().toStdString();
        EXPECT_EQ(SelectedRow(), step.selected);
    }
}

// A load that stops on a damaged file keeps the list, and the result grid keeps showing the
// record that is still current: what it shows always belongs to a record on screen.
TEST_F(MainFormTest, FailedLoadKeepsTheListAndTheResultsOfItsCurrentRecord) {
    AppendRequest("read", 1, [](TRequestRecord& record) {
        record.SetInteger(RequestField::LENGTH, 2);
        record.SetInteger(RequestField::RESULT, 1);
        record.SetString(RequestField::DATA, "1|0");
    });
    main.Session().Results.RefreshResultTable();
    const int rows = main.Session().Results.RowCount();
    ASSERT_GT(rows, 0);
    ASSERT_FALSE(main.ResTabControl->tabIcon(0).isNull());

    const QString path = dir.filePath("damaged.Req");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("header\r\n" + QByteArray(20000, 'x') + "\r\n"); // a line over the limit
    file.close();
    QString message;
    uitest::AnswerSaveQuestion(QMessageBox::Discard);
    uitest::WhenModalAppears<QMessageBox>([&](QMessageBox& box) { message = box.text(); });
    main.LoadFile(path);
    EXPECT_TRUE(message.startsWith("CSV string is too long")) << message.toStdString();
    ASSERT_EQ(main.Session().Database.RecordCount(), 1);
    EXPECT_EQ(main.Session().Database.AsString(RequestField::DATA), "1|0");
    EXPECT_EQ(main.Session().Results.RowCount(), rows);
    EXPECT_FALSE(main.ResTabControl->tabIcon(0).isNull());
}

TEST_F(MainFormTest, NoClickOrKeyLeavesTheCurrentRowUnhighlighted) {
    struct Gesture {
        const char* name;
        std::function<void()> act;
    };
    const auto belowTheRows = [this] { return QPoint(10, Grid().viewport()->height() - 3); };
    const auto rowCentre = [this](int row) {
        return Grid().visualRect(Grid().model()->index(row, 3)).center();
    };
    const Gesture gestures[] = {
        {"click below the last row",
         [&] { QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, belowTheRows()); }},
        {"Ctrl+click below the last row",
         [&] {
             QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::ControlModifier,
                               belowTheRows());
         }},
        {"Ctrl+click on the selected row",
         [&] {
             QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::ControlModifier,
                               rowCentre(1));
         }},
        {"Ctrl+Space", [&] { QTest::keyClick(&Grid(), Qt::Key_Space, Qt::ControlModifier); }},
        {"right click below the last row",
         [&] { QTest::mouseClick(Grid().viewport(), Qt::RightButton, {}, belowTheRows()); }},
    };
    for (const Gesture& gesture : gestures) {
        main.Session().Database.Open();
        AppendNamed({"a", "b", "c"});
        ClickRow(1);
        ASSERT_GT(belowTheRows().y(), rowCentre(2).y() + 19) << "the grid has room below its rows";
        gesture.act();
        EXPECT_EQ(SelectedRow(), 1) << gesture.name;
        EXPECT_EQ(main.Session().Database.CurrentIndex(), 1) << gesture.name;
        // What is highlighted is what "Delete" deletes.
        QTest::mouseClick(main.DelBtn, Qt::LeftButton);
        EXPECT_EQ(GridNames(), QStringList({"a", "c"})) << gesture.name;
        EXPECT_EQ(SelectedRow(), 1) << gesture.name;
    }
}

TEST_F(MainFormTest, CtrlDeleteAsksAndDeletesOnYes) {
    AppendNamed({"a", "b"});
    ClickRow(1);
    const std::pair<QMessageBox::StandardButton, QStringList> answers[] = {
        {QMessageBox::No, {"a", "b"}}, {QMessageBox::Yes, {"a"}}};
    for (const auto& [answer, names] : answers) {
        QString question;
        WhenModal<QMessageBox>([&, answer = answer](QMessageBox& box) {
            question = box.text();
            box.button(answer)->click();
        });
        QTest::keyClick(&Grid(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(question, "Delete record?");
        EXPECT_EQ(GridNames(), names);
    }
}

TEST_F(MainFormTest, DoubleClickEditsWithTheRecordsLengthAndRoundedValue) {
    AppendRequest("coils", 1, [](TRequestRecord& record) {
        record.SetInteger(RequestField::LENGTH, 200);
        record.SetFloat(RequestField::VALUE, 2.5);
        record.SetInteger(RequestField::RESULT, 1);
    });
    form.Editor().SelectFunction(mbfcWriteNRegister); // shown last: a register function
    QString length, value;
    WhenModal<TRequestForm>([&](TRequestForm& editor) {
        length = editor.VarLengthEdit->text();
        value = editor.ValueEdit->text();
        EXPECT_EQ(editor.FunctionCBox->currentText(), "ReadCoilStatus=1");
        Retype(editor.NameEdit, "renamed");
        QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
    });
    DoubleClickRow(0);
    EXPECT_EQ(length, "200");
    EXPECT_EQ(value, "2");
    EXPECT_EQ(main.Session().Database.AsInteger(RequestField::LENGTH), 200);
    EXPECT_EQ(main.Session().Database.AsString(RequestField::VALUE), "2");
    EXPECT_EQ(main.Session().Database.AsInteger(RequestField::RESULT),
              OutcomeCode(Outcome::Success));
    EXPECT_EQ(GridNames(), QStringList({"renamed"}));
}

TEST_F(MainFormTest, OnlyACompleteIpAddressReachesARequestAndTheSettings) {
    struct Case {
        const char* typed;
        bool stored;
    };
    const Case cases[] = {{"10.0.0", false},
                          {"", false},
                          {"1..2.3", false},
                          {"256.1.1.1", false},
                          {"10.0.0.1", true}};
    for (const Case& c : cases) {
        bool stayedOpen = false;
        QString shown;
        bool inTheField = false;
        QString refusal;
        WhenModal<TRequestForm>([&](TRequestForm& editor) {
            editor.IPAdrEdit->selectAll();
            QTest::keyClick(editor.IPAdrEdit, Qt::Key_Backspace);
            QTest::keyClicks(editor.IPAdrEdit, c.typed);
            if (!c.stored)
                uitest::WhenModalAppears<QMessageBox>(
                    [&refusal](QMessageBox& box) { refusal = box.text(); });
            QTest::keyClick(editor.IPAdrEdit, Qt::Key_Return);
            stayedOpen = editor.isVisible();
            shown = editor.IPAdrEdit->text();
            inTheField = editor.focusWidget() == editor.IPAdrEdit;
            if (stayedOpen)
                QTest::keyClick(editor.IPAdrEdit, Qt::Key_Escape);
        });
        QTest::mouseClick(main.AddBtn, Qt::LeftButton);
        EXPECT_EQ(stayedOpen, !c.stored) << c.typed;
        EXPECT_EQ(shown, c.typed); // left as typed, for the user to correct
        EXPECT_EQ(inTheField, !c.stored) << c.typed;
        // A refusal says why.
        EXPECT_EQ(refusal.startsWith(QStringLiteral("\"%1\" is not an IP address").arg(c.typed)),
                  !c.stored)
            << refusal.toStdString();
        EXPECT_EQ(main.Session().Database.RecordCount(), c.stored ? 1 : 0) << c.typed;
        if (!c.stored) {
            EXPECT_EQ(form.IPAdrEdit->text(), "127.0.0.1"); // Escape shows what the field holds
        }
    }
    EXPECT_EQ(main.Session().Database.AsString(RequestField::IP), "10.0.0.1");
    uitest::AnswerSaveQuestion(QMessageBox::Discard);
    EXPECT_TRUE(main.close());
    QFile settings(dir.filePath("Corvanel.ini"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("\nIP=10.0.0.1"));
}

TEST_F(MainFormTest, ColumnsFillTheGridAndFollowItsWidth) {
    AppendRequest("a rather long request name", 1);
    main.resize(900, 600);
    QApplication::processEvents();
    const auto sum = [this] {
        int total = 0;
        for (int column = 0; column < Grid().model()->columnCount(); ++column)
            total += Grid().columnWidth(column);
        return total;
    };
    EXPECT_EQ(sum(), Grid().viewport()->width());
    const int nameColumn = TRequestGridModel::FieldColumn(RequestField::NAME);
    EXPECT_GE(Grid().columnWidth(nameColumn),
              Grid().fontMetrics().horizontalAdvance("a rather long request name"));
    main.resize(700, 600);
    QApplication::processEvents();
    EXPECT_EQ(sum(), Grid().viewport()->width());
}

TEST_F(MainFormTest, TheResultCellShowsTheIconOfItsOutcome) {
    struct Case {
        int result; // 0: none stored
        bool green;
        bool red;
    };
    const Case cases[] = {
        {1, true, false}, {-1, false, true}, {0, false, false}, {5, false, false}};
    for (const Case& c : cases) {
        main.Session().Database.Open();
        AppendRequest("r", 1, [&](TRequestRecord& record) {
            if (c.result != 0)
                record.SetInteger(RequestField::RESULT, c.result);
        });
        ClickRow(0);
        Grid().selectionModel()->clearSelection(); // the plain row background
        const QRect cell = Grid().visualRect(
            Grid().model()->index(0, TRequestGridModel::FieldColumn(RequestField::RESULT)));
        const QImage image = Grid().viewport()->grab(cell).toImage();
        bool green = false;
        bool red = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor color = image.pixelColor(x, y);
                green |= color.green() > 120 && color.red() < 110 && color.blue() < 110;
                red |= color.red() > 170 && color.green() < 90 && color.blue() < 90;
            }
        }
        EXPECT_EQ(green, c.green) << c.result;
        EXPECT_EQ(red, c.red) << c.result;
    }
}

TEST_F(MainFormTest, TheGridShowsWhatATypedOrListedWriteSends) {
    struct Case {
        int function;
        const char* writeAs; // empty: VALUE as it always was
        const char* writeValue;
        int length;
        const char* lengthShown;
        const char* valueShown;
    };
    const Case cases[] = {
        {mbfcWriteNRegister, "float32-cdab", "123.5", 1, "2", "123.5 as float32-cdab"},
        {mbfcWriteNRegister, "list", "11|22|33", 1, "3", "11, 22, 33"},
        {mbfcWriteNCoil, "list", "1|0|1|1", 9, "4", "1, 0, 1, 1"},
        {mbfcWriteNRegister, "ascii", "ABC", 1, "2", "ABC as ascii"},
        {mbfcWrite1Register, "int16", "-5", 1, "1", "-5 as int16"},
        // A read/write reads its LENGTH whatever it writes.
        {mbfcReadWriteNRegister, "list", "7|8", 10, "10", "7, 8"},
        // A read sends no value: what a file holds beside it stays unshown.
        {mbfcReadNHoldingRegister, "list", "7|8", 4, "4", "0"},
        {mbfcWriteNRegister, "", "", 4, "4", "0"},
    };
    for (const Case& c : cases) {
        main.Session().Database.Open();
        AppendRequest("w", 1, [&](TRequestRecord& record) {
            record.SetString(RequestField::FUNCTION, RequestFunctionText(c.function));
            record.SetInteger(RequestField::LENGTH, c.length);
            StoreTypedWrite(record,
                            {QString::fromLatin1(c.writeAs), QString::fromLatin1(c.writeValue)});
        });
        const auto shown = [&](RequestField field) {
            return Grid()
                .model()
                ->index(0, TRequestGridModel::FieldColumn(field))
                .data()
                .toString();
        };
        EXPECT_EQ(shown(RequestField::LENGTH), QLatin1String(c.lengthShown)) << c.writeValue;
        EXPECT_EQ(shown(RequestField::VALUE), QLatin1String(c.valueShown)) << c.writeValue;
    }
}

TEST_F(MainFormTest, TheTabChoosesHowTheEditorOpens) {
    AppendNamed({"a"});
    struct Case {
        int tab;
        bool opens;
        bool ipShown;
    };
    const Case cases[] = {{1, true, false}, {0, true, true}, {2, false, false}};
    for (const Case& c : cases) {
        main.MainTabControl->setCurrentIndex(c.tab);
        bool opened = false;
        bool ipShown = false;
        // Looks for the editor whether or not it should open, so that neither case hangs.
        QTimer::singleShot(0, [&] {
            if (auto* editor = dynamic_cast<TRequestForm*>(QApplication::activeModalWidget())) {
                opened = true;
                ipShown = editor->IPAdrEdit->isVisible();
                QTest::keyClick(editor->NameEdit, Qt::Key_Escape);
            }
        });
        DoubleClickRow(0);
        QApplication::processEvents();
        EXPECT_EQ(opened, c.opens) << c.tab;
        EXPECT_EQ(ipShown, c.ipShown) << c.tab;
    }
}

TEST_F(MainFormTest, ResultFormatsChosenInTheHeaderMenuSurviveARestart) {
    for (QAction* action : main.ResultRegisterSGrid->HeaderMenu->findChildren<QAction*>()) {
        if (action->data().toString() == "int32-badc")
            action->trigger();
    }
    main.close();
    TMainForm restarted(dir.filePath("Corvanel.ini"));
    restarted.show();
    ASSERT_EQ(restarted.Session().Results.ValueFormats().size(), 1u);
    EXPECT_EQ(ValueFormatName(restarted.Session().Results.ValueFormats().front()), "int32-badc");
}

TEST_F(MainFormTest, AnyUnitCheckedInTheTcpSetupSurvivesARestart) {
    const QString path = dir.filePath("Corvanel.ini");
    main.close();
    // A settings file from before the setting existed leaves it off.
    fixtures::WriteAll(path, "[Main]\r\nReqTimeout=1500\r\n");
    const auto clickAnyUnit = [](TMainForm& window, bool shownChecked) {
        WhenModal<TSetupIPForm>([shownChecked](TSetupIPForm& dialog) {
            EXPECT_EQ(dialog.AnyUnitCB->isChecked(), shownChecked);
            dialog.AnyUnitCB->click();
            dialog.OkBtn->click();
        });
        QTest::mouseClick(window.SetupBtn, Qt::LeftButton);
    };
    {
        TMainForm old(path);
        old.show();
        EXPECT_FALSE(old.Session().TcpTimeoutSettings.AcceptAnyUnit());
        clickAnyUnit(old, false);
        EXPECT_TRUE(old.Session().TcpTimeoutSettings.AcceptAnyUnit());
        old.close();
    }
    EXPECT_TRUE(fixtures::ReadAll(path).contains("AcceptAnyUnit=TRUE"));
    TMainForm restarted(path);
    restarted.show();
    EXPECT_TRUE(restarted.Session().TcpTimeoutSettings.AcceptAnyUnit());
    EXPECT_EQ(restarted.Session().TcpTimeoutSettings.RequestTimeout(), 1500);
    clickAnyUnit(restarted, true);
    EXPECT_FALSE(restarted.Session().TcpTimeoutSettings.AcceptAnyUnit());
    restarted.close();
    EXPECT_TRUE(fixtures::ReadAll(path).contains("AcceptAnyUnit=FALSE"));
}

TEST_F(MainFormTest, CtrlZTakesBackListChangesAndCtrlShiftZDoesThemAgain) {
    const auto undo = [this] { KeyInWindow(Qt::Key_Z, Qt::ControlModifier); };
    const auto redo = [this] { KeyInWindow(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); };
    struct Change {
        const char* name;
        std::function<void()> act;
        QStringList names;
    };
    const Change changes[] = {
        {"Delete", [this] { QTest::mouseClick(main.DelBtn, Qt::LeftButton); }, {"a", "c"}},
        {"Clear all", [this] { QTest::mouseClick(main.ClearBtn, Qt::LeftButton); }, {}},
        {"move down",
         [this] { QTest::mouseClick(main.OrderDownBtn, Qt::LeftButton); },
         {"a", "c", "b"}},
        {"edit",
         [this] {
             WhenModal<TRequestForm>([](TRequestForm& editor) {
                 Retype(editor.NameEdit, "renamed");
                 QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
             });
             DoubleClickRow(1);
         },
         {"a", "renamed", "c"}},
    };
    AppendNamed({"a", "b", "c"});
    for (const Change& change : changes) {
        ClickRow(1);
        change.act();
        ASSERT_EQ(GridNames(), change.names) << change.name;
        undo();
        EXPECT_EQ(GridNames(), QStringList({"a", "b", "c"})) << change.name;
        EXPECT_EQ(SelectedRow(), 1) << change.name;
        EXPECT_EQ(main.Session().Database.CurrentIndex(), 1) << change.name;
        redo();
        EXPECT_EQ(GridNames(), change.names) << change.name;
        undo();
        EXPECT_EQ(GridNames(), QStringList({"a", "b", "c"})) << change.name;
    }

    // A load is taken back whole, and done again.
    const QString path = dir.filePath("list.Req");
    main.Session().Database.SaveToFile(path);
    ClickRow(0);
    QTest::mouseClick(main.OrderDownBtn, Qt::LeftButton);
    uitest::AnswerSaveQuestion(QMessageBox::Discard);
    main.LoadFile(path);
    ASSERT_EQ(GridNames(), QStringList({"a", "b", "c"}));
    undo();
    EXPECT_EQ(GridNames(), QStringList({"b", "a", "c"}));
    EXPECT_EQ(SelectedRow(), 1);
    redo();
    EXPECT_EQ(GridNames(), QStringList({"a", "b", "c"}));
    undo();
    undo(); // the move before the load
    EXPECT_EQ(GridNames(), QStringList({"a", "b", "c"}));
}

TEST_F(MainFormTest, DuringALoopAnActionActsOnTheRecordItWasAskedFor) {
    InstantExecutor executor;
    main.Session().Cycle().SetExecutor(TransportKind::Tcp, &executor);
    AppendNamed({"a", "b", "c", "d"});
    main.LoopCB->setChecked(true);
    QTest::mouseClick(main.RequestAllBtn, Qt::LeftButton);
    const auto walkLeft = [this](int row) {
        return QTest::qWaitFor(
            [this, row] { return main.Session().Database.CurrentIndex() != row; });
    };

    // The walk moves on between the click and the double click; the clicked row opens.
    ClickRow(0);
    ASSERT_TRUE(walkLeft(0));
    QString opened;
    WhenModal<TRequestForm>([&](TRequestForm& editor) {
        opened = editor.NameEdit->text();
        Retype(editor.NameEdit, "renamed");
        QTest::mouseClick(editor.OkBtn, Qt::LeftButton);
    });
    QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {},
                       Grid().visualRect(Grid().model()->index(0, 3)).center());
    EXPECT_EQ(opened, "a");
    EXPECT_EQ(GridNames(), QStringList({"renamed", "b", "c", "d"}));

    // The walk moves on while the question is open; the record asked about goes.
    ClickRow(1);
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        EXPECT_TRUE(walkLeft(1));
        box.button(QMessageBox::Yes)->click();
    });
    QTest::keyClick(&Grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(GridNames(), QStringList({"renamed", "c", "d"}));
    EXPECT_EQ(SelectedRow(), main.Session().Database.CurrentIndex());

    // The list's keys are locked while the cycle runs, like its buttons.
    KeyInWindow(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(GridNames(), QStringList({"renamed", "c", "d"}));
    QTest::mouseClick(main.RequestAllBtn, Qt::LeftButton); // "Stop"
    QTRY_VERIFY_WITH_TIMEOUT(!main.Session().Cycle().CycleBusy, 10000);
    KeyInWindow(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(GridNames(), QStringList({"renamed", "b", "c", "d"}));
}
