#include "app/main_form.h"
#include "platform/file_read.h"
#include "requests/function_codes.h"
#include "requests/model_form.h"
#include "requests/request_file.h"
#include "requests/request_form.h"
#include "requests/request_grid_form.h"
#include "tests/fixtures/temp_dir.h"
#include "tests/fixtures/unreadable_files.h"
#include "tests/ui/modal.h"
#include "tests/ui/typing.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using uitest::PickFunction;
using uitest::Retype;
using uitest::WhenModal;

const QByteArray kHeader = QByteArray(kRequestFieldDefinition) + "\r\n";
// A start that reads its files at once, the window's own start-up included.
constexpr qint64 kWindowStartMs = 10000;

using fixtures::ReadAll;
using fixtures::WriteAll;
TRequestRecord Named(const QString& name) {
    TRequestRecord record;
    record.SetDateTime(RequestField::ID, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    record.SetString(RequestField::IP, "127.0.0.1");
    record.SetInteger(RequestField::PORT, 502);
    record.SetInteger(RequestField::SLAVE, 1);
    record.SetString(RequestField::FUNCTION, "ReadCoilStatus");
    record.SetInteger(RequestField::LENGTH, 1);
    record.SetString(RequestField::NAME, name);
    return record;
}

// The user picks `path` in the file dialog that opens next, after a question if one comes first.
void ChooseFile(const QString& path) {
    uitest::WhenModalAppears<QFileDialog>([path](QFileDialog& dialog) {
        dialog.selectFile(path);
        static_cast<QDialog&>(dialog).accept();
    });
}

// The text of the message box that opens next, closed with its default button.
void ReadMessage(QString& text) {
    WhenModal<QMessageBox>([&text](QMessageBox& box) {
        text = box.text();
        box.accept();
    });
}

class RequestFilesFormTest : public testing::Test {
protected:
    RequestFilesFormTest() { QDir(dir.path()).mkdir("files"); }

    // Starts the program; a test may put a model file in place first.
    void Start() { Start(ModelFile()); }
    void Start(const QString& modelFile, const QString& settings = {}) {
        main = std::make_unique<TMainForm>(
            TMainFormFiles{settings.isEmpty() ? dir.filePath("Corvanel.ini") : settings, modelFile,
                           dir.filePath("config/RecentFiles.json"), QString()});
        form = std::make_unique<TRequestForm>(main.get());
        main->AttachRequestForm(*form);
        main->show();
    }

    QString File(const QString& name) const { return dir.filePath("files/" + name); }
    QString ModelFile() const { return dir.filePath("Corvanel.mod"); }

    void ShowRecords(const QList<TRequestRecord>& records) {
        main->Session().Database.Assign(records);
        static_cast<TRequestGridModel*>(main->RequestDBGrid->model())->Refresh();
    }

    void ClickLoad() {
        QTest::mouseClick(main->LoadBtn, Qt::LeftButton, {},
                          QPoint(4, main->LoadBtn->height() / 2));
    }

    // The path entries of the menu on "Load": their paths and captions.
    QList<QAction*> RecentEntries() const {
        QList<QAction*> entries = main->MRUMenu->actions();
        EXPECT_GE(entries.size(), 2);
        EXPECT_EQ(entries.value(0), main->MRUClearList);
        EXPECT_EQ(entries.value(1), main->MRUBreak);
        return entries.mid(2);
    }

    QStringList RecentMenuPaths() const {
        QStringList paths;
        for (const QAction* entry : RecentEntries())
            paths << entry->data().toString();
        return paths;
    }

    QStringList StoredRecentList() const {
        TRecentList stored(dir.filePath("config/RecentFiles.json"));
        stored.Open();
        return stored.Paths();
    }

    QTemporaryDir dir;
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<TRequestForm> form;
};

} // namespace

TEST_F(RequestFilesFormTest, SaveAndLoadRoundTripOddNamesAndPath) {
    Start();
    TRequestRecord withRows = Named("R&D, \"pumps\"");
    withRows.SetString(RequestField::NAME_RESULT, "a&b|c, \"d\"");
    const QList<TRequestRecord> records = {Named("two\r\nlines"), Named("say \"hi\", then go"),
                                           withRows};
    ShowRecords(records);
    const QString path = File("R&D, pumps 1.Req");

    ChooseFile(path);
    QTest::mouseClick(main->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(ReadAll(path).startsWith(kHeader));
    EXPECT_EQ(main->windowTitle(), "Corvanel - R&D, pumps 1.Req");

    ShowRecords({});
    uitest::AnswerSaveQuestion(QMessageBox::Discard);
    ChooseFile(path);
    ClickLoad();
    EXPECT_EQ(main->Session().Database.Records(), records);
    EXPECT_EQ(main->Session().Database.CurrentIndex(), 0);
    EXPECT_EQ(main->RequestDBGrid->model()->rowCount(), 3);
    EXPECT_EQ(main->windowTitle(), "Corvanel - R&D, pumps 1.Req");

    // One entry for the path, saved and loaded; its caption shows the "&" as it is.
    const QList<QAction*> entries = RecentEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->data().toString(), path);
    EXPECT_EQ(entries[0]->text(), QString(path).replace("&", "&&"));
    ShowRecords({});
    uitest::AnswerSaveQuestion(QMessageBox::Discard);
    entries[0]->trigger();
    EXPECT_EQ(main->Session().Database.Records(), records);
}

// Closing the window or loading another list with changes no file has asks first, and each
// answer does what it says; a save whose file dialog is cancelled keeps the window and the list.
TEST_F(RequestFilesFormTest, UnsavedChangesAreAskedAboutOnCloseAndOnLoad) {
    WriteRequestFile(File("start.Req"), {Named("a"), Named("b")});
    WriteRequestFile(File("other.Req"), {Named("other")});
    const struct {
        const char* name;
        QMessageBox::StandardButton answer;
        bool fileChosen; // for Save: a file is picked in the dialog, else it is cancelled
        bool goesOn;
    } answers[] = {
        {"save", QMessageBox::Save, true, true},
        {"save, dialog cancelled", QMessageBox::Save, false, false},
        {"discard", QMessageBox::Discard, false, true},
        {"cancel", QMessageBox::Cancel, false, false},
    };
    for (const bool closing : {true, false}) {
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(closing ? "close, " : "load, ") + a.name);
            QFile::remove(File("saved.Req"));
            Start();
            // A list of no file: "Save" asks where to.
            ShowRecords({Named("a"), Named("b")});
            main->Session().Database.MoveTo(0);
            QTest::mouseClick(main->OrderDownBtn, Qt::LeftButton); // b a
            ASSERT_TRUE(main->Files().HasUnsavedChanges());
            uitest::AnswerSaveQuestion(a.answer);
            if (a.answer == QMessageBox::Save && a.fileChosen)
                ChooseFile(File("saved.Req"));
            else if (a.answer == QMessageBox::Save)
                uitest::WhenModalAppears<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
            bool wentOn = false;
            if (closing) {
                wentOn = main->close();
            } else {
                main->LoadFile(File("other.Req"));
                wentOn =
                    main->Session().Database.Records() == QList<TRequestRecord>{Named("other")};
            }
            EXPECT_EQ(wentOn, a.goesOn);
            EXPECT_EQ(QFile::exists(File("saved.Req")), a.fileChosen);
            if (a.fileChosen) {
                EXPECT_EQ(ReadRequestFile(File("saved.Req")).records,
                          QList<TRequestRecord>({Named("b"), Named("a")}));
            }
            if (!a.goesOn) {
                EXPECT_EQ(main->Session().Database.Records(),
                          QList<TRequestRecord>({Named("b"), Named("a")}));
                uitest::AnswerSaveQuestion(QMessageBox::Discard);
                EXPECT_TRUE(main->close());
            }
            form.reset();
            main.reset();
        }
    }
}

// "Save" in the question saves a list loaded whole, or saved, into its own file without asking;
// a list whose file held lines it left out goes through the dialog, not over those lines.
TEST_F(RequestFilesFormTest, SaveInTheQuestionWritesTheListsOwnFile) {
    const struct {
        const char* name;
        std::function<void()> open;
        QString ownFile; // written without a dialog; empty: the dialog asks
    } cases[] = {
        {"loaded whole", [&] { main->LoadFile(File("start.Req")); }, File("start.Req")},
        {"saved as another",
         [&] {
             main->LoadFile(File("start.Req"));
             ChooseFile(File("other.Req"));
             main->Files().SaveBtnClick();
         },
         File("other.Req")},
        {"loaded with a line left out",
         [&] {
             // Without its definition line the file's first request is left out.
             WriteAll(File("bare.Req"), Named("first").Line().toLatin1() + "\r\n" +
                                            Named("a").Line().toLatin1() + "\r\n" +
                                            Named("b").Line().toLatin1() + "\r\n");
             main->LoadFile(File("bare.Req"));
         },
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRequestFile(File("start.Req"), {Named("a"), Named("b")});
        QFile::remove(File("other.Req"));
        Start();
        c.open();
        main->Session().Database.MoveTo(0);
        QTest::mouseClick(main->OrderDownBtn, Qt::LeftButton); // b a
        int dialogs = 0;
        QTimer rejecter;
        QObject::connect(&rejecter, &QTimer::timeout, [&dialogs] {
            if (auto* dialog = dynamic_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                ++dialogs;
                dialog->reject();
            }
        });
        rejecter.start(20);
        uitest::AnswerSaveQuestion(QMessageBox::Save);
        const bool closed = main->close();
        rejecter.stop();
        EXPECT_EQ(closed, !c.ownFile.isEmpty());
        EXPECT_EQ(dialogs, c.ownFile.isEmpty() ? 1 : 0);
        if (!c.ownFile.isEmpty()) {
            EXPECT_EQ(ReadRequestFile(c.ownFile).records,
                      QList<TRequestRecord>({Named("b"), Named("a")}));
        } else {
            uitest::AnswerSaveQuestion(QMessageBox::Discard);
            EXPECT_TRUE(main->close());
        }
        form.reset();
        main.reset();
    }
}

// Only what the user wrote counts as a change: what runs stored in the records does not, and a
// change taken back is no change.
TEST_F(RequestFilesFormTest, OutcomesAndUndoneChangesAskNothing) {
    Start();
    EXPECT_FALSE(main->Files().HasUnsavedChanges());
    WriteRequestFile(File("start.Req"), {Named("a"), Named("b")});
    main->LoadFile(File("start.Req"));
    main->Session().Database.ChangeRecord(main->Session().Database.CurrentKey(),
                                          [](TRequestRecord& record) {
                                              record.SetInteger(RequestField::RESULT, 1);
                                              record.SetString(RequestField::DATA, "1");
                                              record.SetString(RequestField::RESPONSE_TIME, "5ms");
                                          });
    EXPECT_FALSE(main->Files().HasUnsavedChanges());
    QTest::mouseClick(main->ClearBtn, Qt::LeftButton);
    EXPECT_TRUE(main->Files().HasUnsavedChanges());
    main->UndoAction->trigger();
    EXPECT_FALSE(main->Files().HasUnsavedChanges());
}

TEST_F(RequestFilesFormTest, DialogsStartInTheLastFilesFolderWithItsName) {
    Start();
    EXPECT_EQ(main->Files().SaveDlg().folder, ".");
    QString openedIn;
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        openedIn = dialog.directory().absolutePath();
        dialog.reject();
    });
    ClickLoad();
    EXPECT_EQ(openedIn, QDir(QCoreApplication::applicationDirPath()).absolutePath());

    WriteRequestFile(File("list.Req"), {Named("a")});
    main->LoadFile(File("list.Req"));
    for (const TFileDialogState& state : {main->Files().OpenDlg(), main->Files().SaveDlg()})
        EXPECT_EQ(state, (TFileDialogState{dir.filePath("files"), "list.Req"}));
    QString savedIn, offered;
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        savedIn = dialog.directory().absolutePath();
        offered = dialog.selectedFiles().value(0);
        dialog.reject();
    });
    QTest::mouseClick(main->SaveBtn, Qt::LeftButton);
    EXPECT_EQ(savedIn, dir.filePath("files"));
    EXPECT_EQ(offered, File("list.Req"));
}

TEST_F(RequestFilesFormTest, AMissingFileFromARecentEntryChangesNothing) {
    Start();
    WriteRequestFile(File("gone.Req"), {Named("gone")});
    WriteRequestFile(File("kept.Req"), {Named("kept 1"), Named("kept 2")});
    main->LoadFile(File("gone.Req"));
    main->LoadFile(File("kept.Req"));
    main->Session().Database.MoveTo(1);
    QFile::remove(File("gone.Req"));
    const QString caption = main->windowTitle();
    const TFileDialogState openDlg = main->Files().OpenDlg();

    QAction* gone = RecentEntries().value(0);
    ASSERT_TRUE(gone);
    QString message;
    ReadMessage(message);
    gone->trigger();
    EXPECT_EQ(message, "File not found: " + File("gone.Req"));
    EXPECT_EQ(main->Session().Database.RecordCount(), 2);
    EXPECT_EQ(main->Session().Database.CurrentIndex(), 1);
    EXPECT_EQ(main->windowTitle(), caption);
    EXPECT_EQ(main->Files().OpenDlg(), openDlg);
    EXPECT_EQ(StoredRecentList(), QStringList({File("kept.Req"), File("gone.Req")}));
    EXPECT_EQ(RecentMenuPaths(), QStringList({File("gone.Req"), File("kept.Req")}));
}

TEST_F(RequestFilesFormTest, AFileThatCannotBeReadWholeKeepsTheList) {
    Start();
    WriteRequestFile(File("good.Req"), {Named("a"), Named("b")});
    main->LoadFile(File("good.Req"));
    main->Session().Database.MoveTo(1);
    struct Case {
        QString name;
        std::function<void(const QString& path)> make;
        QString messageStart;
    };
    const auto content = [](const QByteArray& bytes) {
        return [bytes](const QString& path) { WriteAll(path, bytes); };
    };
    std::vector<Case> cases = {
        {"long.Req",
         content(kHeader + Named("first").Line().toLatin1() + "\r\n" + QByteArray(16383, 'x')),
         "CSV string is too long: xxxxxxxxxx"},
        {"wide.Req", content(kHeader + QByteArray(120, ',')), "CSV string has too many columns"},
        {"quote.Req", content(kHeader + Named("first").Line().toLatin1() + "\r\n\"open\r\n"),
         "Line 3: a double quote is not closed"},
        {"garbage.Req", content(QByteArray(2 * 1024 * 1024, '\x01') + "\n,\n"),
         "Line 2 holds 2 of the 16 fields of a request"},
        {"words.Req", content(kHeader + "hello, world\r\nthis is not,a list of requests\r\n"),
         "This is not a request file: none of its 2 records names a Modbus function"},
    };
    for (const fixtures::UnreadableFile& kind : fixtures::UnreadableFiles()) {
        const QString path = File(QStringLiteral("%1.Req").arg(kind.name));
        cases.push_back({QStringLiteral("%1.Req").arg(kind.name),
                         [&kind](const QString& at) { kind.make(at, kMaxDocumentFileBytes); },
                         kind.message(path)});
    }
    for (const Case& c : cases) {
        c.make(File(c.name));
        QString message;
        ReadMessage(message);
        fixtures::ExpectQuick([&] { main->LoadFile(File(c.name)); }, c.name.toStdString().c_str());
        EXPECT_TRUE(message.startsWith(c.messageStart)) << message.toStdString();
        EXPECT_EQ(main->Session().Database.Records(),
                  QList<TRequestRecord>({Named("a"), Named("b")}));
        EXPECT_EQ(main->Session().Database.CurrentIndex(), 1);
        EXPECT_EQ(main->windowTitle(), "Corvanel - good.Req");
        EXPECT_EQ(StoredRecentList(), QStringList({File("good.Req")}));
        EXPECT_FALSE(main->Session().Cycle().LoadingRequests);
    }
}

// "Import map..." reads its file as "Load" does: a pipe is refused at once, saying why, where an
// open would wait for a writer, and the list stays as it was.
TEST_F(RequestFilesFormTest, AMapThatIsAPipeIsRefusedAndTheListKept) {
    Start();
    ShowRecords({Named("a")});
    const fixtures::UnreadableFile& pipe = fixtures::UnreadableFiles().front();
    const QString path = File("pipe.csv");
    pipe.make(path, kMaxDocumentFileBytes);
    QString message;
    WhenModal<QFileDialog>([&path, &message](QFileDialog& dialog) {
        ReadMessage(message);
        dialog.selectFile(path);
        static_cast<QDialog&>(dialog).accept();
    });
    main->ImportMapAction->trigger();
    EXPECT_EQ(message, pipe.message(path));
    EXPECT_EQ(main->Session().Database.Records(), QList<TRequestRecord>({Named("a")}));
}

TEST_F(RequestFilesFormTest, AFileWithoutItsDefinitionLineLoadsAndTheStatusBarSaysSo) {
    Start();
    const QByteArray first = Named("first").Line().toLatin1() + "\r\n";
    WriteAll(File("bare.Req"), first + Named("second").Line().toLatin1() + "\r\n");
    main->LoadFile(File("bare.Req"));
    EXPECT_EQ(main->Session().Database.Records(), QList<TRequestRecord>({Named("second")}));
    EXPECT_TRUE(main->StatusText->text().startsWith(
        "The first line is not the field-definition line and was skipped: 2024-05-06 07:08:09,"))
        << main->StatusText->text().toStdString();
}

// Settings the program cannot read give the defaults and a message in the status bar, at
// once; the window opens, and closing it writes nothing over them.
TEST_F(RequestFilesFormTest, SettingsThatCannotBeReadGiveTheDefaultsAndAMessage) {
    for (const fixtures::UnreadableFile& kind : fixtures::UnreadableFiles()) {
        const QString settings = dir.filePath(QStringLiteral("%1.ini").arg(kind.name));
        kind.make(settings, kMaxSmallFileBytes);
        fixtures::ExpectQuick([&] { Start(ModelFile(), settings); }, kind.name, kWindowStartMs);
        EXPECT_TRUE(main->isVisible()) << kind.name;
        EXPECT_EQ(form->Editor().IPPortEdit.Value(), 502) << kind.name;
        EXPECT_TRUE(main->StatusText->text().startsWith(
            "The settings file cannot be read, the defaults are used: " + kind.message(settings)))
            << main->StatusText->text().toStdString();
        main->close();
        form.reset();
        main.reset();
    }
    EXPECT_EQ(QFileInfo(dir.filePath("over the cap.ini")).size(), kMaxSmallFileBytes + 1);
    EXPECT_FALSE(QFileInfo(dir.filePath("pipe.ini")).isFile());
}

TEST_F(RequestFilesFormTest, AModelFileOrRecentListThatCannotBeReadIsToldAtStart) {
    const fixtures::UnreadableFile& pipe = fixtures::UnreadableFiles().front();
    pipe.make(ModelFile(), 0);
    QDir().mkpath(dir.filePath("config"));
    pipe.make(dir.filePath("config/RecentFiles.json"), 0);
    fixtures::ExpectQuick([&] { Start(); }, "pipes", kWindowStartMs);
    EXPECT_EQ(main->StatusText->text(), "The model file " + ModelFile() +
                                            " was not loaded: " + pipe.message(ModelFile()) +
                                            " The list of recent files cannot be read: " +
                                            pipe.message(dir.filePath("config/RecentFiles.json")));
    EXPECT_TRUE(main->Models.DatabaseModel.IsEmpty());
    EXPECT_TRUE(RecentEntries().isEmpty());
}

// A placement saved on a larger desktop, or damaged, opens within the screen and is not saved
// back larger.
TEST_F(RequestFilesFormTest, AHugeSavedPlacementOpensWithinTheScreen) {
    WriteAll(dir.filePath("Corvanel.ini"), "[MainFrm]\nNormPos=0,0,90000,90000\nShowCmd=1\n");
    Start();
    const QRect available = main->screen()->availableGeometry();
    EXPECT_LE(main->width(), available.width());
    EXPECT_LE(main->height(), available.height());
    main->close();
    const QByteArray saved = ReadAll(dir.filePath("Corvanel.ini"));
    EXPECT_FALSE(saved.contains("90000")) << saved.toStdString();
}

TEST_F(RequestFilesFormTest, RecentListAndItsMenu) {
    Start();
    for (const QString name : {"a.Req", "A.Req", "b.Req"})
        WriteRequestFile(File(name), {Named(name)});
    main->LoadFile(File("a.Req"));
    main->LoadFile(File("b.Req"));
    main->LoadFile(File("a.Req")); // again: to the top of the list, not of the menu
    EXPECT_EQ(StoredRecentList(), QStringList({File("a.Req"), File("b.Req")}));
    EXPECT_EQ(RecentMenuPaths(), QStringList({File("a.Req"), File("b.Req")}));

    // Another letter case is another file here, but the menu shows one entry for both.
    main->LoadFile(File("A.Req"));
    EXPECT_EQ(StoredRecentList(), QStringList({File("A.Req"), File("a.Req"), File("b.Req")}));
    EXPECT_EQ(RecentMenuPaths(), QStringList({File("a.Req"), File("b.Req")}));

    for (int i = 1; i <= 9; ++i) {
        const QString name = QStringLiteral("%1.Req").arg(i);
        WriteRequestFile(File(name), {});
        main->LoadFile(File(name));
    }
    const QStringList stored = StoredRecentList();
    EXPECT_EQ(stored.size(), 10);
    EXPECT_EQ(stored.first(), File("9.Req"));
    EXPECT_FALSE(stored.contains(File("b.Req"))); // pushed out, still in the menu
    EXPECT_EQ(RecentMenuPaths().size(), 11);
    EXPECT_EQ(RecentMenuPaths().last(), File("9.Req"));

    main->MRUClearList->trigger();
    EXPECT_TRUE(RecentEntries().isEmpty());
    EXPECT_TRUE(StoredRecentList().isEmpty());
}

TEST_F(RequestFilesFormTest, TheMenuOfTheNextStartFollowsTheStoredList) {
    Start();
    for (const QString name : {"a.Req", "b.Req"}) {
        WriteRequestFile(File(name), {});
        main->LoadFile(File(name));
    }
    form.reset();
    main.reset();
    Start();
    EXPECT_EQ(RecentMenuPaths(), QStringList({File("b.Req"), File("a.Req")}));
}

TEST_F(RequestFilesFormTest, ExportQuotesCellsThatASpreadsheetWouldSplit) {
    Start();
    TRequestRecord record = Named("regs");
    record.SetString(RequestField::FUNCTION, "ReadNHoldingRegister");
    record.SetInteger(RequestField::LENGTH, 3);
    record.SetInteger(RequestField::RESULT, 1);
    record.SetString(RequestField::DATA, "1|2|3");
    record.SetString(RequestField::NAME_RESULT, "a;b|say \"hi\"|two\r\nlines");
    ShowRecords({record});
    main->Session().Results.RefreshResultTable();

    ChooseFile(File("out.txt"));
    QTest::mouseClick(main->ExportBtn, Qt::LeftButton);
    const QByteArray written = ReadAll(File("out.txt"));
    EXPECT_TRUE(written.startsWith("Address;Word;")) << written.toStdString();
    EXPECT_TRUE(written.endsWith(";-\r\n")) << written.toStdString();
    for (const char* cell : {";\"a;b\";", ";\"say \"\"hi\"\"\";", ";\"two\r\nlines\";"})
        EXPECT_TRUE(written.contains(cell)) << cell;

    // An existing export is replaced only when the user says so.
    WhenModal<QFileDialog>([this](QFileDialog& dialog) {
        WhenModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
        dialog.selectFile(File("out.txt"));
        static_cast<QDialog&>(dialog).accept();
    });
    main->Session().Database.Edit();
    main->Session().Database.Edited().SetString(RequestField::NAME_RESULT, "changed");
    main->Session().Database.Post();
    main->Session().Results.RefreshResultTable();
    QTest::mouseClick(main->ExportBtn, Qt::LeftButton);
    EXPECT_EQ(ReadAll(File("out.txt")), written);
}

TEST_F(RequestFilesFormTest, ExportOfAnEmptyListAsksNothingAndWritesNothing) {
    Start();
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    QTest::mouseClick(main->ExportBtn, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(dialogShown);
    EXPECT_TRUE(QDir(dir.filePath("files")).isEmpty());
}

namespace {

// Saves the editor's settings as a model named `name` through the name dialog; the text of
// the message that follows.
QString SaveAsModel(TRequestForm& editor, const QString& name) {
    QString message;
    WhenModal<QInputDialog>([name, &message](QInputDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Prompt");
        EXPECT_EQ(dialog.labelText(), "Enter a model name");
        WhenModal<QMessageBox>([&message](QMessageBox& box) {
            message = box.text();
            box.accept();
        });
        dialog.setTextValue(name);
        static_cast<QDialog&>(dialog).accept();
    });
    QTest::mouseClick(editor.SaveModelBtn, Qt::LeftButton);
    return message;
}

// Opens the model window from the editor and picks the model in `row`.
void LoadModel(TRequestForm& editor, int row) {
    WhenModal<TModelForm>([row](TModelForm& models) {
        QTableView& grid = *models.ModelDBGrid;
        EXPECT_TRUE(grid.isColumnHidden(6)); // "Ip"
        const QRect cell = grid.visualRect(grid.model()->index(row, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseClick(models.OkBtn, Qt::LeftButton);
    });
    QTest::mouseClick(editor.LoadBtn, Qt::LeftButton);
}

} // namespace

TEST_F(RequestFilesFormTest, ModelsSavedFromTheEditorLoadBackIntoIt) {
    Start();
    WhenModal<TRequestForm>([this](TRequestForm& editor) {
        PickFunction(editor, mbfcWriteCoil);
        editor.BitCBox->setChecked(true);
        EXPECT_EQ(SaveAsModel(editor, "one coil"), "Model saved.");
        // On disk at once: a crash later loses nothing.
        EXPECT_TRUE(ReadAll(ModelFile()).contains("\"one coil\""));
        EXPECT_EQ(main->Models.DatabaseModel.AsString(RequestField::FUNCTION), "mbfcWriteCoil");
        EXPECT_EQ(main->Models.DatabaseModel.AsString(RequestField::VALUE), "1");

        PickFunction(editor, mbfcWriteNCoil);
        Retype(editor.VarLengthEdit, "200");
        EXPECT_EQ(SaveAsModel(editor, "many coils"), "Model saved.");

        // Cancelling the name saves nothing.
        WhenModal<QInputDialog>([](QInputDialog& dialog) { dialog.reject(); });
        QTest::mouseClick(editor.SaveModelBtn, Qt::LeftButton);
        EXPECT_EQ(main->Models.DatabaseModel.RecordCount(), 2);

        PickFunction(editor, mbfcWriteNRegister);
        Retype(editor.IPAdrEdit, "10.0.0.7");
        LoadModel(editor, 0); // the newest model comes first
        EXPECT_EQ(editor.FunctionCBox->currentIndex(), mbfcWriteNCoil);
        EXPECT_EQ(editor.VarLengthEdit->text(), "200");
        EXPECT_EQ(editor.NameEdit->text(), "many coils");
        EXPECT_EQ(editor.IPAdrEdit->text(), "10.0.0.7");

        LoadModel(editor, 1);
        EXPECT_EQ(editor.FunctionCBox->currentIndex(), mbfcWriteCoil);
        EXPECT_TRUE(editor.BitCBox->isChecked());
        EXPECT_FALSE(editor.VarLengthEdit->isEnabled());
        EXPECT_FALSE(editor.ValueEdit->isEnabled());
        QTest::keyClick(editor.NameEdit, Qt::Key_Escape);
    });
    form->EditIPReq();
    main->close();
    const QByteArray written = ReadAll(ModelFile());
    EXPECT_TRUE(written.contains(",\"mbfcWriteNCoil\",0,200,1,")) << written.toStdString();
    EXPECT_TRUE(written.contains(",\"mbfcWriteCoil\",0,1,1,")) << written.toStdString();
}

TEST_F(RequestFilesFormTest, TheDeleteKeyRemovesTheModelFromTheFileAtClosing) {
    TRequestRecord first, second;
    first.SetString(RequestField::FUNCTION, "WriteCoil"); // a request file copied as models
    first.SetString(RequestField::NAME, "first");
    second.SetString(RequestField::FUNCTION, "mbfcReadNInputRegister");
    second.SetInteger(RequestField::LENGTH, 9);
    second.SetString(RequestField::NAME, "second");
    WriteRequestFile(ModelFile(), {first, second});
    Start();
    WhenModal<TRequestForm>([this](TRequestForm& editor) {
        LoadModel(editor, 0);
        EXPECT_EQ(editor.FunctionCBox->currentIndex(), mbfcWriteCoil);
        WhenModal<TModelForm>([](TModelForm& models) {
            QTableView& grid = *models.ModelDBGrid;
            EXPECT_EQ(grid.currentIndex().row(), 0); // the current model selected
            QTest::keyClick(&grid, Qt::Key_Delete, Qt::ShiftModifier);
            EXPECT_EQ(grid.model()->rowCount(), 1);
            EXPECT_EQ(grid.currentIndex().row(), 0);
            // The view takes a double click only on the row its press went to.
            const QPoint row = grid.visualRect(grid.model()->index(0, 0)).center();
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, row);
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, row);
        });
        QTest::mouseClick(editor.LoadBtn, Qt::LeftButton);
        EXPECT_EQ(editor.FunctionCBox->currentIndex(), mbfcReadNInputRegister);
        EXPECT_EQ(editor.VarLengthEdit->text(), "9");
        QTest::keyClick(editor.NameEdit, Qt::Key_Escape);
    });
    form->EditIPReq();
    main->close();
    EXPECT_EQ(ReadRequestFile(ModelFile()).records, QList<TRequestRecord>({second}));
}

TEST_F(RequestFilesFormTest, AnEmptyModelWindowChangesNothing) {
    Start();
    WhenModal<TRequestForm>([](TRequestForm& editor) {
        Retype(editor.NameEdit, "mine");
        WhenModal<TModelForm>([](TModelForm& models) {
            QTest::mouseDClick(models.ModelDBGrid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_TRUE(models.isVisible()); // a double click on no model does nothing
            QTest::mouseClick(models.OkBtn, Qt::LeftButton);
        });
        QTest::mouseClick(editor.LoadBtn, Qt::LeftButton);
        EXPECT_EQ(editor.NameEdit->text(), "mine");
        QTest::keyClick(editor.NameEdit, Qt::Key_Escape);
    });
    form->EditIPReq();
    main->close();
    EXPECT_FALSE(QFile::exists(ModelFile())); // nothing changed, nothing written
}

TEST_F(RequestFilesFormTest, AModelFileThatCannotBeReadIsLeftAsItWas) {
    const QByteArray unreadable = kHeader + QByteArray(16383, 'm') + "\r\n";
    WriteAll(ModelFile(), unreadable);
    Start();
    EXPECT_EQ(main->Models.DatabaseModel.RecordCount(), 0);
    QString refusal;
    WhenModal<TRequestForm>([&refusal](TRequestForm& editor) {
        refusal = SaveAsModel(editor, "new");
        QTest::keyClick(editor.NameEdit, Qt::Key_Escape);
    });
    form->EditIPReq();
    EXPECT_TRUE(refusal.contains("could not be read at start-up")) << refusal.toStdString();
    QString message;
    ReadMessage(message);
    main->close();
    EXPECT_TRUE(message.contains(ModelFile())) << message.toStdString();
    EXPECT_TRUE(message.contains("CSV string is too long")) << message.toStdString();
    EXPECT_EQ(ReadAll(ModelFile()), unreadable);
}

TEST_F(RequestFilesFormTest, AModelFileThatCannotBeWrittenIsReportedAndTheProgramCloses) {
    WriteAll(dir.filePath("blocker"), "a file where the model file's folder should be");
    Start(dir.filePath("blocker/Corvanel.mod"));
    QString refusal;
    WhenModal<TRequestForm>([&refusal](TRequestForm& editor) {
        refusal = SaveAsModel(editor, "new");
        QTest::keyClick(editor.NameEdit, Qt::Key_Escape);
    });
    form->EditIPReq();
    EXPECT_NE(refusal, "Model saved.");
    QString message;
    ReadMessage(message);
    main->close();
    EXPECT_TRUE(message.contains(dir.filePath("blocker"))) << message.toStdString();
    EXPECT_FALSE(main->isVisible());
}
