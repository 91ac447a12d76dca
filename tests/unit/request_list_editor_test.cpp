#include "checks/expectation.h"
#include "requests/function_codes.h"
#include "requests/request_list_editor.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class FakeListUi : public TRequestListUi {
public:
    bool ConfirmDeleteRecord() override {
        ++questions;
        if (whileAsking)
            whileAsking();
        return answer;
    }
    void RequestListChanged() override { ++listChanges; }
    void FitGridColumns() override { ++fits; }
    void RefreshResultTable() override { ++refreshes; }

    bool answer = false;
    // What a looping walk does while the question is open.
    std::function<void()> whileAsking;
    int questions = 0;
    int listChanges = 0;
    int fits = 0;
    int refreshes = 0;
};

class ScriptedEditorView : public TRequestEditorView {
public:
    void Execute() override {
        ++shown;
        if (user)
            user();
    }
    std::function<void()> user;
    int shown = 0;
};

class RequestListEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.Open();
        editor.SetView(&view);
    }

    void AppendRequest(const QString& name, int slave) {
        table.Append();
        table.Edited().SetString(RequestField::NAME, name);
        table.Edited().SetInteger(RequestField::SLAVE, slave);
        table.Edited().SetString(RequestField::FUNCTION, "ReadCoilStatus");
        table.Edited().SetInteger(RequestField::LENGTH, 1);
        table.Post();
    }

    void AppendNamed(std::initializer_list<const char*> names) {
        for (const char* name : names)
            AppendRequest(name, 1);
    }

    QStringList Names() const {
        QStringList names;
        for (const TRequestRecord& record : table.Records())
            names << record.AsString(RequestField::NAME);
        return names;
    }

    void UserConfirms(std::function<void(TRequestEditor&)> change = {}) {
        view.user = [this, change] {
            if (change)
                change(editor);
            editor.Confirm();
        };
    }

    TRequestTable table;
    TRequestEditor editor;
    ScriptedEditorView view;
    FakeListUi ui;
    TransportKind transport = TransportKind::Tcp;
    TRequestListEditor list{table, editor, ui, [this] { return transport; }};
};

} // namespace

TEST_F(RequestListEditorTest, AddCancelledLeavesTheListAndStillFitsTheColumns) {
    list.Add();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(view.shown, 1);
    EXPECT_EQ(ui.fits, 1);
}

TEST_F(RequestListEditorTest, AddOnAnEmptyListGivesTheDefaultRequest) {
    UserConfirms();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    list.Add();
    ASSERT_EQ(table.RecordCount(), 1);
    const TRequestRecord& record = table.Current();
    EXPECT_GE(record.AsDateTime(RequestField::ID), before);
    EXPECT_LE(record.AsDateTime(RequestField::ID), QDateTime::currentDateTime());
    QString line = record.Line();
    line.remove(0, line.indexOf(u','));
    EXPECT_EQ(line, R"(,"127.0.0.1",502,1,"ReadCoilStatus",0,1,0,,,,"","",,0,)");
}

TEST_F(RequestListEditorTest, AddGoesInFrontOfTheCurrentRequestAndEmptiesTheRowNames) {
    AppendNamed({"a", "b", "c"});
    table.MoveTo(1);
    editor.NameResult = "old|names";
    UserConfirms([](TRequestEditor& e) {
        e.NameEdit = "new";
        e.SelectFunction(mbfcWriteCoil);
        e.BitCBox.checked = true;
    });
    list.Add();
    EXPECT_EQ(Names(), QStringList({"a", "new", "b", "c"}));
    EXPECT_EQ(table.CurrentIndex(), 1);
    EXPECT_EQ(table.AsString(RequestField::FUNCTION), "WriteCoil");
    EXPECT_EQ(table.AsString(RequestField::VALUE), "1");
    EXPECT_EQ(table.Current().Text(RequestField::NAME_RESULT), R"("")");
}

TEST_F(RequestListEditorTest, TheTransportChoosesHowTheEditorIsShown) {
    struct Case {
        TransportKind transport;
        int shown;
        bool withIp;
    };
    const Case cases[] = {{TransportKind::Tcp, 1, true},
                          {TransportKind::Serial, 1, false},
                          {TransportKind::About, 0, false}};
    for (const Case& c : cases) {
        transport = c.transport;
        view.shown = 0;
        bool withIp = false;
        view.user = [&] { withIp = editor.IpPanelVisible(); };
        list.Add();
        EXPECT_EQ(view.shown, c.shown);
        EXPECT_EQ(withIp, c.withIp);
    }
}

TEST_F(RequestListEditorTest, ASerialAddKeepsTheHiddenIpFields) {
    transport = TransportKind::Serial;
    UserConfirms([](TRequestEditor& e) {
        e.IPAdrEdit.SetText("192.168.0.9");
        e.IPPortEdit.SetValue(1502);
    });
    list.Add();
    EXPECT_EQ(table.AsString(RequestField::IP), "192.168.0.9");
    EXPECT_EQ(table.AsInteger(RequestField::PORT), 1502);
}

TEST_F(RequestListEditorTest, DuplicateCopiesInFrontWithTheNextSlaveUpTo255) {
    struct Case {
        bool nextSlave;
        int slave;
        int copySlave;
    };
    const Case cases[] = {{true, 7, 8}, {true, 255, 255}, {false, 7, 7}, {false, 255, 255}};
    for (const Case& c : cases) {
        table.Open();
        AppendRequest("x", c.slave);
        AppendRequest("y", 3);
        table.Edit();
        table.Edited().SetInteger(RequestField::RESULT, 4);
        table.Edited().SetString(RequestField::RESULT_MSG, "Exception");
        table.Edited().SetString(RequestField::DATA, "1|2");
        table.Edited().SetString(RequestField::LAST_CHANGE, "2024-05-06 07:08:09");
        table.Edited().SetString(RequestField::RESPONSE_TIME, "0s 5ms");
        table.Post();
        const TRequestRecord original = table.Current();
        table.MoveTo(0);
        table.Edit();
        table.Edited() = original;
        table.Edited().SetInteger(RequestField::SLAVE, c.slave);
        table.Post();
        const TRequestRecord copied = table.Current();
        list.Duplicate(c.nextSlave);
        ASSERT_EQ(table.RecordCount(), 3);
        EXPECT_EQ(table.CurrentIndex(), 0);
        TRequestRecord expected = copied;
        expected.SetInteger(RequestField::SLAVE, c.copySlave);
        // A copy for another slave has no result yet; one for the same slave shows the same.
        if (c.copySlave != c.slave) {
            for (const RequestField field :
                 {RequestField::RESULT, RequestField::RESULT_MSG, RequestField::DATA,
                  RequestField::LAST_CHANGE, RequestField::RESPONSE_TIME})
                expected.Clear(field);
        }
        EXPECT_EQ(table.RecordAt(0), expected) << c.slave;
        EXPECT_EQ(table.RecordAt(1), copied);
    }
}

TEST_F(RequestListEditorTest, DuplicateOfARequestWithoutSlaveKeepsItEmpty) {
    table.Append();
    table.Edited().SetString(RequestField::NAME, "bare");
    table.Post();
    list.Duplicate(true);
    EXPECT_TRUE(table.RecordAt(0).IsNull(RequestField::SLAVE));
    EXPECT_EQ(table.RecordAt(0), table.RecordAt(1));
}

TEST_F(RequestListEditorTest, CommandsOnAnEmptyListDoNothing) {
    const std::function<void()> commands[] = {
        [&] { list.Duplicate(false); }, [&] { list.Duplicate(true); }, [&] { list.Delete(); },
        [&] { list.DeleteAsked(); },    [&] { list.ClearAll(); },      [&] { list.MoveUp(); },
        [&] { list.MoveDown(); },       [&] { list.Change(); }};
    for (const auto& command : commands)
        command();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(view.shown, 0);
    EXPECT_EQ(ui.questions, 0);
}

TEST_F(RequestListEditorTest, DeleteAndClearAll) {
    AppendNamed({"a", "b", "c"});
    table.MoveTo(1);
    list.Delete();
    EXPECT_EQ(Names(), QStringList({"a", "c"}));
    EXPECT_EQ(table.AsString(RequestField::NAME), "c");
    list.ClearAll();
    EXPECT_TRUE(table.IsEmpty());
}

TEST_F(RequestListEditorTest, CtrlDeleteDeletesOnlyAfterYes) {
    AppendNamed({"a", "b"});
    list.DeleteAsked();
    EXPECT_EQ(ui.questions, 1);
    EXPECT_EQ(table.RecordCount(), 2);
    ui.answer = true;
    list.DeleteAsked();
    EXPECT_EQ(Names(), QStringList({"a"}));
}

TEST_F(RequestListEditorTest, MovesKeepEveryValueAndFollowTheRecord) {
    struct Case {
        bool up;
        int from;
        QStringList names;
        int current;
    };
    const Case cases[] = {
        {false, 0, {"b", "a", "c"}, 1}, {false, 1, {"a", "c", "b"}, 2},
        {false, 2, {"a", "b", "c"}, 2}, {true, 2, {"a", "c", "b"}, 1},
        {true, 1, {"b", "a", "c"}, 0},  {true, 0, {"a", "b", "c"}, 0},
    };
    for (const Case& c : cases) {
        table.Open();
        AppendNamed({"a", "b", "c"});
        table.MoveTo(c.from);
        table.Edit();
        table.Edited().SetDateTime(RequestField::ID, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        table.Edited().SetInteger(RequestField::RESULT, 1);
        table.Post();
        const TRequestRecord moved = table.Current();
        const TRequestTable::RecordKey key = table.CurrentKey();
        if (c.up)
            list.MoveUp();
        else
            list.MoveDown();
        EXPECT_EQ(Names(), c.names) << c.up << c.from;
        EXPECT_EQ(table.CurrentIndex(), c.current);
        EXPECT_EQ(table.Current(), moved);
        // The same record, not a copy: what is kept by its key (statistics, plots) follows it.
        EXPECT_EQ(table.CurrentKey(), key);
    }
}

TEST_F(RequestListEditorTest, ChangeKeepsALongCoilLengthAndRoundsTheValue) {
    AppendNamed({"a"});
    table.Edit();
    table.Edited().SetInteger(RequestField::LENGTH, 200);
    table.Edited().SetFloat(RequestField::VALUE, 2.5);
    table.Edited().SetInteger(RequestField::RESULT, 1);
    table.Post();
    editor.SelectFunction(mbfcReadNHoldingRegister); // the editor showed a register function
    int shownLength = 0;
    int shownValue = 0;
    UserConfirms([&](TRequestEditor& e) {
        shownLength = e.VarLengthEdit.Value();
        shownValue = e.ValueEdit.Value();
    });
    list.Change();
    EXPECT_EQ(shownLength, 200);
    EXPECT_EQ(shownValue, 2);
    EXPECT_EQ(table.AsInteger(RequestField::LENGTH), 200);
    EXPECT_EQ(table.AsString(RequestField::VALUE), "2");
    EXPECT_EQ(table.AsInteger(RequestField::RESULT), 1);
    EXPECT_EQ(ui.refreshes, 1);
}

// A request's expectations have no field in the editor; a change of what it shows keeps them.
TEST_F(RequestListEditorTest, ChangeKeepsTheFieldsTheEditorDoesNotShow) {
    AppendNamed({"a"});
    table.Edit();
    table.Edited().SetExtraText(kExpectValuesDeclaration, "\"0 uint16 equals 1\"");
    table.Edited().SetExtraText(kVerifyWriteDeclaration, "1");
    table.Post();
    UserConfirms([](TRequestEditor& e) { e.NameEdit = "renamed"; });
    list.Change();
    EXPECT_EQ(table.AsString(RequestField::NAME), "renamed");
    EXPECT_EQ(table.Current().ExtraText("EXPECT_VALUES"), "\"0 uint16 equals 1\"");
    EXPECT_EQ(table.Current().ExtraText("VERIFY_WRITE"), "1");
}

TEST_F(RequestListEditorTest, ChangeCancelledOrOnAboutLeavesTheRecord) {
    AppendNamed({"a"});
    const TRequestRecord before = table.Current();
    view.user = [this] { editor.NameEdit = "changed"; };
    list.Change();
    transport = TransportKind::About;
    list.Change();
    EXPECT_EQ(table.Current(), before);
    EXPECT_EQ(view.shown, 1);
    EXPECT_EQ(ui.refreshes, 2);
}

TEST_F(RequestListEditorTest, ChangeStoresIntoTheOpenedRecordWhenALoopMovedOn) {
    AppendNamed({"a", "b", "c"});
    table.MoveTo(0);
    UserConfirms([this](TRequestEditor& e) {
        table.Next(); // a looping "Request all" went on to the next request
        e.NameEdit = "changed";
    });
    list.Change();
    EXPECT_EQ(Names(), QStringList({"changed", "b", "c"}));
    EXPECT_EQ(table.CurrentIndex(), 1);
}

TEST_F(RequestListEditorTest, EveryListCommandIsUndoneAndRedone) {
    struct Case {
        const char* name;
        int current; // before the command
        std::function<void()> command;
        QStringList names; // after it
        int currentAfter;
    };
    const Case cases[] = {
        {"delete", 1, [&] { list.Delete(); }, {"a", "c"}, 1},
        {"delete the last", 2, [&] { list.Delete(); }, {"a", "b"}, 1},
        {"clear all", 2, [&] { list.ClearAll(); }, {}, -1},
        {"move down", 0, [&] { list.MoveDown(); }, {"b", "a", "c"}, 1},
        {"move up", 2, [&] { list.MoveUp(); }, {"a", "c", "b"}, 1},
        {"duplicate", 1, [&] { list.Duplicate(true); }, {"a", "b", "b", "c"}, 1},
        {"add",
         1,
         [&] {
             UserConfirms([](TRequestEditor& e) { e.NameEdit = "new"; });
             list.Add();
         },
         {"a", "new", "b", "c"},
         1},
        {"change",
         2,
         [&] {
             UserConfirms([](TRequestEditor& e) { e.NameEdit = "changed"; });
             list.Change();
         },
         {"a", "b", "changed"},
         2},
    };
    for (const Case& c : cases) {
        table.Open();
        AppendNamed({"a", "b", "c"});
        table.MoveTo(c.current);
        const QList<TRequestRecord> before = table.Records();
        c.command();
        const QList<TRequestRecord> after = table.Records();
        ASSERT_EQ(Names(), c.names) << c.name;
        list.Undo();
        EXPECT_EQ(table.Records(), before) << c.name;
        EXPECT_EQ(table.CurrentIndex(), c.current) << c.name;
        list.Redo();
        EXPECT_EQ(table.Records(), after) << c.name;
        EXPECT_EQ(table.CurrentIndex(), c.currentAfter) << c.name;
        list.Redo(); // nothing left to redo
        EXPECT_EQ(table.Records(), after) << c.name;
    }
}

TEST_F(RequestListEditorTest, StepsAreUndoneInTurnAndANewCommandDropsTheRedo) {
    AppendNamed({"a", "b", "c"});
    table.MoveTo(0);
    list.MoveDown(); // b a c
    list.Delete();   // b c
    list.ClearAll(); // -
    list.Undo();
    EXPECT_EQ(Names(), QStringList({"b", "c"}));
    list.Undo();
    EXPECT_EQ(Names(), QStringList({"b", "a", "c"}));
    EXPECT_EQ(table.CurrentIndex(), 1);
    list.MoveUp(); // a b c: the undone delete and clear cannot come back
    list.Redo();
    EXPECT_EQ(Names(), QStringList({"a", "b", "c"}));
    list.Undo();
    list.Undo();
    list.Undo(); // nothing older is left
    EXPECT_EQ(Names(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(ui.questions, 0); // undo asks nothing
}

TEST_F(RequestListEditorTest, AHundredDeletesAreUndone) {
    const int count = TRequestListHistory::kDefaultDepth + 1;
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << QString::number(i);
        AppendRequest(names.last(), 1);
    }
    table.First();
    for (int i = 0; i < count; ++i)
        list.Delete();
    ASSERT_TRUE(table.IsEmpty());
    for (int i = 0; i < count; ++i)
        list.Undo();
    // The oldest step beyond the depth is forgotten.
    names.removeFirst();
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(table.CurrentIndex(), 0);
}

TEST_F(RequestListEditorTest, UndoKeepsWhatRunsStoredSince) {
    const auto run = [this](int index, int outcome) {
        table.MoveTo(index);
        table.Edit();
        table.Edited().SetInteger(RequestField::RESULT, outcome);
        table.Edited().SetString(RequestField::DATA, QString::number(outcome));
        table.Post();
    };
    AppendNamed({"a", "b", "c"});
    table.MoveTo(0);
    UserConfirms([](TRequestEditor& e) {
        e.NameEdit = "changed";
        e.SlaveAdrEdit.SetValue(9);
    });
    list.Change();
    run(0, 1);
    list.Undo();
    EXPECT_EQ(table.RecordAt(0).AsString(RequestField::NAME), "a");
    EXPECT_EQ(table.RecordAt(0).AsInteger(RequestField::SLAVE), 1);
    EXPECT_EQ(table.RecordAt(0).AsInteger(RequestField::RESULT), 1);

    table.MoveTo(0);
    list.MoveDown(); // b a c
    run(1, 4);
    list.Undo();
    EXPECT_EQ(Names(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(table.RecordAt(0).AsString(RequestField::DATA), "4");

    table.MoveTo(1);
    list.Delete(); // a c
    run(1, 3);
    list.Undo();
    EXPECT_EQ(Names(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(table.RecordAt(2).AsInteger(RequestField::RESULT), 3);
}

TEST_F(RequestListEditorTest, ALoadIsUndoneWholeAndAListReplacedBehindItsBackIsNot) {
    AppendNamed({"a", "b", "c"});
    table.MoveTo(2);
    const QList<TRequestRecord> shown = table.Records();
    TRequestRecord loaded;
    loaded.SetString(RequestField::NAME, "loaded");
    table.Assign({loaded, loaded});
    list.Replaced(shown, 2);
    list.Undo();
    EXPECT_EQ(table.Records(), shown);
    EXPECT_EQ(table.CurrentIndex(), 2);
    list.Redo();
    EXPECT_EQ(Names(), QStringList({"loaded", "loaded"}));
    EXPECT_EQ(table.CurrentIndex(), 0); // as the load left it
    list.Undo();

    list.Delete();
    TRequestRecord other;
    other.SetString(RequestField::NAME, "other");
    table.Assign({other, other, other}); // replaced behind the editor's back
    const QList<TRequestRecord> replaced = table.Records();
    list.Undo();
    list.Redo();
    EXPECT_EQ(table.Records(), replaced);
    const int changes = ui.listChanges;
    list.Undo();
    EXPECT_EQ(ui.listChanges, changes);
}

TEST_F(RequestListEditorTest, CtrlDeleteDeletesTheRecordAskedAboutWhereverTheWalkWent) {
    struct Case {
        int walkTo; // where the cursor is when the user says Yes
        const char* currentAfter;
    };
    const Case cases[] = {{1, "c"}, {3, "d"}, {0, "a"}};
    ui.answer = true;
    for (const Case& c : cases) {
        table.Open();
        AppendNamed({"a", "b", "c", "d"});
        table.MoveTo(1);
        ui.whileAsking = [&] { table.MoveTo(c.walkTo); };
        list.DeleteAsked();
        EXPECT_EQ(Names(), QStringList({"a", "c", "d"})) << c.walkTo;
        EXPECT_EQ(table.AsString(RequestField::NAME), c.currentAfter) << c.walkTo;
    }
    list.Undo();
    EXPECT_EQ(Names(), QStringList({"a", "b", "c", "d"}));
}

TEST_F(RequestListEditorTest, ChangeOpensTheRowAskedForAndLeavesTheCursor) {
    AppendNamed({"a", "b", "c"});
    table.MoveTo(2);
    QString shown;
    UserConfirms([&](TRequestEditor& e) {
        shown = e.NameEdit;
        e.NameEdit = "changed";
    });
    list.Change(0);
    EXPECT_EQ(shown, "a");
    EXPECT_EQ(Names(), QStringList({"changed", "b", "c"}));
    EXPECT_EQ(table.CurrentIndex(), 2);
    list.Change(3); // no such row
    EXPECT_EQ(view.shown, 1);
}

TEST_F(RequestListEditorTest, AnAmendOfARecordIsAStepOfItsOwnAndLeavesTheCursor) {
    AppendNamed({"a", "b"});
    table.MoveTo(0);
    const TRequestTable::RecordKey key = table.KeyAt(1);
    const TRequestRecord before = table.RecordAt(1);
    ASSERT_TRUE(list.Amend(
        key, [](TRequestRecord& record) { record.SetExtraText(kExpectMaxMsDeclaration, "100"); }));
    EXPECT_EQ(table.CurrentIndex(), 0);
    EXPECT_EQ(table.RecordAt(1).ExtraText("EXPECT_MAX_MS"), "100");
    list.Undo();
    EXPECT_EQ(table.RecordAt(1), before);
    list.Redo();
    EXPECT_EQ(table.RecordAt(1).ExtraText("EXPECT_MAX_MS"), "100");

    table.MoveTo(1);
    list.Delete();
    EXPECT_FALSE(list.Amend(key, [](TRequestRecord& record) { record.Clear(RequestField::NAME); }));
}
