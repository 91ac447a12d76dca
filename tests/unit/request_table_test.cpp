#include "requests/request_table.h"

#include <gtest/gtest.h>

namespace {

class RequestTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.SetAfterScroll([this] { ++scrolls; });
        table.Open();
        scrolls = 0;
    }

    void AppendNamed(const QString& name) {
        table.Append();
        table.Edited().SetString(RequestField::NAME, name);
        table.Post();
    }

    QStringList Names() const {
        QStringList names;
        for (const TRequestRecord& record : table.Records())
            names << record.AsString(RequestField::NAME);
        return names;
    }

    TRequestTable table;
    int scrolls = 0;
};

} // namespace

TEST_F(RequestTableTest, InsertGoesInFrontOfTheCurrentRecord) {
    table.Insert();
    table.Edited().SetString(RequestField::NAME, "first");
    table.Post();
    EXPECT_EQ(table.CurrentIndex(), 0);
    AppendNamed("b");
    AppendNamed("c");
    table.MoveTo(2);
    table.Insert();
    EXPECT_EQ(table.CurrentIndex(), 2);
    table.Edited().SetString(RequestField::NAME, "new");
    table.Post();
    EXPECT_EQ(Names(), QStringList({"first", "b", "new", "c"}));
    EXPECT_EQ(table.CurrentIndex(), 2);
    EXPECT_EQ(table.AsString(RequestField::NAME), "new");
}

TEST_F(RequestTableTest, DeleteKeepsTheFollowingOrTheNewLastRecord) {
    AppendNamed("a");
    AppendNamed("b");
    AppendNamed("c");
    table.MoveTo(1);
    table.Delete();
    EXPECT_EQ(table.AsString(RequestField::NAME), "c");
    table.Delete();
    EXPECT_EQ(table.CurrentIndex(), 0);
    EXPECT_EQ(table.AsString(RequestField::NAME), "a");
    table.Delete();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.CurrentIndex(), -1);
    table.Delete();
    EXPECT_TRUE(table.IsEmpty());
}

TEST_F(RequestTableTest, DeleteRange) {
    table.DeleteRange(0, -1);
    EXPECT_EQ(scrolls, 0);
    for (const char* name : {"a", "b", "c", "d", "e"})
        AppendNamed(name);
    table.MoveTo(4);
    table.DeleteRange(3, 2);
    EXPECT_EQ(table.RecordCount(), 5);
    table.DeleteRange(1, 2);
    EXPECT_EQ(Names(), QStringList({"a", "d", "e"}));
    EXPECT_EQ(table.CurrentIndex(), 2); // index 4 no longer exists: the last record
    table.MoveTo(0);
    table.DeleteRange(2, 2);
    EXPECT_EQ(table.CurrentIndex(), 0);
    table.DeleteRange(0, table.RecordCount() - 1);
    EXPECT_TRUE(table.IsEmpty());
}

TEST_F(RequestTableTest, CursorFlagsAtBothEnds) {
    AppendNamed("a");
    AppendNamed("b");
    table.Last();
    EXPECT_FALSE(table.Eof());
    table.Next();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.CurrentIndex(), 1);
    table.Prior();
    EXPECT_FALSE(table.Eof());
    EXPECT_FALSE(table.Bof());
    table.Prior();
    EXPECT_TRUE(table.Bof());
    EXPECT_EQ(table.CurrentIndex(), 0);
    table.First();
    EXPECT_FALSE(table.Bof());
}

TEST_F(RequestTableTest, EveryCursorMoveNotifies) {
    AppendNamed("a"); // append starts a record: one
    AppendNamed("b");
    EXPECT_EQ(scrolls, 2);
    table.First();
    table.Last();
    table.Next();
    table.Prior();
    EXPECT_EQ(scrolls, 6);
    table.Edit();
    table.Edited().SetInteger(RequestField::RESULT, 1);
    table.Post();
    EXPECT_EQ(scrolls, 6); // editing is no move
    table.Insert();
    table.Post();
    table.Delete();
    table.DeleteRange(0, 0);
    table.Assign({});
    EXPECT_EQ(scrolls, 10);
}

TEST_F(RequestTableTest, FieldsReadFromTheRecordBeingEdited) {
    AppendNamed("a");
    table.Edit();
    table.Edited().SetString(RequestField::NAME, "changed");
    EXPECT_EQ(table.AsString(RequestField::NAME), "changed");
    EXPECT_EQ(table.RecordAt(0).AsString(RequestField::NAME), "a");
    table.Post();
    EXPECT_EQ(table.RecordAt(0).AsString(RequestField::NAME), "changed");
}

TEST_F(RequestTableTest, MisuseIsAProgrammingError) {
    EXPECT_THROW(table.Current(), std::logic_error);
    EXPECT_THROW(table.Edit(), std::logic_error);
    EXPECT_THROW(table.Post(), std::logic_error);
    AppendNamed("a");
    EXPECT_THROW(table.Edited(), std::logic_error);
}
