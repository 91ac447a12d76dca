#include "platform/images_form.h"
#include "results/result_grid_form.h"
#include "tests/ui/modal.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using uitest::WhenModal;

struct Shown {
    QStringList header;
    QList<QStringList> rows;
};

class ResultGridFormTest : public testing::Test {
protected:
    ResultGridFormTest() {
        table.Open();
        grid.onIconChanged = [this](const QIcon& icon) { icons << icon; };
        grid.resize(700, 300);
        grid.show();
    }

    void Show(const QString& function, int length, const QString& data, int result = 1,
              const QString& names = {}) {
        table.Append();
        TRequestRecord& record = table.Edited();
        record.SetString(RequestField::FUNCTION, function);
        record.SetInteger(RequestField::ADDRESS, 100);
        record.SetInteger(RequestField::LENGTH, length);
        record.SetString(RequestField::DATA, data);
        record.SetInteger(RequestField::RESULT, result);
        record.SetString(RequestField::NAME_RESULT, names);
        table.Post();
        results.RefreshResultTable();
    }

    // What the grid shows: its header and its rows.
    Shown Grid() const {
        const QAbstractItemModel& model = *grid.model();
        Shown shown;
        for (int column = 0; column < model.columnCount(); ++column)
            shown.header << model.headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model.columnCount(); ++column)
                cells << model.index(row, column).data().toString();
            shown.rows << cells;
        }
        return shown;
    }

    void DoubleClickRow(int row) {
        const QRect cell = grid.visualRect(grid.model()->index(row, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    }

    QString NameResult() const { return table.Current().AsString(RequestField::NAME_RESULT); }

    TRequestTable table;
    TResultTable results{table};
    TResultGrid grid{results};
    QList<QIcon> icons;
};

QImage IconImage(const QIcon& icon) {
    return icon.pixmap(kResultIconSize).toImage();
}

TEST_F(ResultGridFormTest, ShowsTheTableWithItsHeaderRow) {
    const QStringList registerHeader = {"Address", "Word",   "DWord", "Float",
                                        "Hex",     "Binary", "Name",  "Last change"};
    const QStringList bitHeader = {"Address", "Bit", "Name", "Last change"};
    struct Case {
        const char* function;
        int length;
        const char* data;
        QStringList header;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {"ReadNHoldingRegister",
         2,
         "1|65535",
         registerHeader,
         {{"%MW100", "1", "-65535", "nan", "0001", "0000000000000001", "", "-"},
          {"%MW101", "-1", "", "", "FFFF", "1111111111111111", "", "-"}}},
        {"ReadCoilStatus", 2, "1|0", bitHeader, {{"%M100", "1", "", "-"}, {"%M101", "0", "", "-"}}},
        {"WriteNCoil", 3, "", bitHeader, {}},
        {"WriteNRegister", 1, "", registerHeader, {{"%MW100", "", "", "", "", "", "", ""}}},
    };
    for (const Case& c : cases) {
        Show(c.function, c.length, c.data);
        const Shown shown = Grid();
        EXPECT_EQ(shown.header, c.header) << c.function;
        ASSERT_EQ(shown.rows.size(), c.rows.size()) << c.function;
        for (qsizetype row = 0; row < c.rows.size(); ++row) {
            // The float of a NaN pattern is written as the platform writes it.
            for (int column = 0; column < c.header.size(); ++column) {
                if (c.header[column] != "Float") {
                    EXPECT_EQ(shown.rows[row][column], c.rows[row][column]) << c.function;
                }
            }
        }
    }
}

TEST_F(ResultGridFormTest, AFailedRunEmptiesTheGrid) {
    Show("ReadNHoldingRegister", 2, "1|2", -1);
    EXPECT_EQ(grid.model()->columnCount(), 0);
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

TEST_F(ResultGridFormTest, ColumnsAsWideAsTheirWidestTextPlus8AtLeast64) {
    Show("ReadNHoldingRegister", 2, "1|65535", 1, "A rather long name for a register|x");
    const QFontMetrics metrics(grid.font());
    for (int column = 0; column < results.ColumnCount(); ++column) {
        int widest = 0;
        for (int row = 0; row < results.RowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(results.Cell(row, column)));
        EXPECT_EQ(grid.columnWidth(column), std::max(widest + 8, 64)) << column;
    }
    EXPECT_EQ(grid.columnWidth(1), 64); // "Word" and "-1" are narrow
    EXPECT_GT(grid.columnWidth(6), 64);
}

TEST_F(ResultGridFormTest, AnAnswerOfRowsShowsEachRowWholeInItsThreeColumns) {
    Show("ReadDeviceId", 1, "0=Corvanel|129=Built on libmodbus for the tests of Corvanel");
    EXPECT_EQ(Grid().header, (QStringList{"Id", "Item", "Value"}));
    EXPECT_EQ(Grid().rows,
              (QList<QStringList>{
                  {"00h", "VendorName", "Corvanel"},
                  {"81h", "Private object", "Built on libmodbus for the tests of Corvanel"},
              }));
    const QFontMetrics metrics(grid.font());
    EXPECT_EQ(grid.columnWidth(2),
              metrics.horizontalAdvance("Built on libmodbus for the tests of Corvanel") + 8);
}

TEST_F(ResultGridFormTest, DoubleClickNamesTheRow) {
    Show("ReadNHoldingRegister", 3, "1|2|3", 1, "Pump| |Valve");
    WhenModal<QInputDialog>([](QInputDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Prompt");
        EXPECT_EQ(dialog.labelText(), "Enter a name");
        EXPECT_EQ(dialog.textValue(), "");
        dialog.setTextValue("  Fan");
        dialog.accept();
    });
    DoubleClickRow(1);
    EXPECT_EQ(NameResult(), "Pump|Fan|Valve");
    EXPECT_EQ(Grid().rows[1][6], "Fan");
}

TEST_F(ResultGridFormTest, CancelledNamingChangesNothing) {
    Show("ReadCoilStatus", 2, "1|0", 1, "Pump|Valve");
    WhenModal<QInputDialog>([](QInputDialog& dialog) {
        EXPECT_EQ(dialog.textValue(), "Valve");
        dialog.setTextValue("Fan");
        dialog.reject();
    });
    DoubleClickRow(1);
    EXPECT_EQ(NameResult(), "Pump|Valve");
    EXPECT_EQ(Grid().rows[1][2], "Valve");
}

TEST_F(ResultGridFormTest, ARefreshOfTheSameShapeKeepsTheSelectedRow) {
    Show("ReadNHoldingRegister", 3, "1|2|3");
    grid.selectRow(2);
    table.Edit();
    table.Edited().SetString(RequestField::DATA, "4|5|6");
    table.Post();
    results.RefreshResultTable();
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(Grid().rows[2][1], "6");
}

TEST_F(ResultGridFormTest, TheTabIconFollowsTheOutcome) {
    const std::pair<int, Outcome> cases[] = {{1, Outcome::Success},    {2, Outcome::Executing},
                                             {3, Outcome::NotReached}, {4, Outcome::Exception},
                                             {0, Outcome::Failed},     {-1, Outcome::Failed}};
    for (const auto& [outcome, icon] : cases) {
        Show("ReadCoilStatus", 1, "1", outcome);
        ASSERT_FALSE(icons.empty()) << outcome;
        EXPECT_EQ(IconImage(icons.back()), ResultIcon(icon).toImage()) << outcome;
    }
    // Set once per change: the same icon again would repaint the tabs on every refresh.
    EXPECT_EQ(icons.size(), 5u);
}

TEST_F(ResultGridFormTest, EveryIconIsDrawn) {
    for (const Outcome outcome : {Outcome::Failed, Outcome::Success, Outcome::Executing,
                                  Outcome::NotReached, Outcome::Exception})
        EXPECT_FALSE(ResultTabIcon(outcome).isNull()) << OutcomeCode(outcome);
    EXPECT_TRUE(ResultTabIcon(Outcome::NeverRun).isNull());
}

} // namespace

namespace {

QAction* FormatAction(QMenu& menu, const QString& name) {
    for (QAction* action : menu.findChildren<QAction*>()) {
        if (action->data().toString() == name)
            return action;
    }
    return nullptr;
}

} // namespace

// A run that reshapes the table while the cell menu is open (a loop side by side) leaves "Plot"
// acting on the cell it was opened on.
// While a loop runs the grid's refreshes are held back; a paint in between draws the last table
// whole rather than its shape over the new table's cells.
TEST_F(ResultGridFormTest, WhileARefreshIsHeldBackTheGridShowsTheLastTableWhole) {
    grid.CoalesceWhile([] { return true; });
    bool held = false;
    // A refresh is held back only within the throttle's gap after the last one; a slow machine
    // may need another try.
    for (int attempt = 0; attempt < 20 && !held; ++attempt) {
        Show("ReadNHoldingRegister", 5, "1|2|3|4|5");
        grid.FlushRefresh();
        const Shown before = Grid();
        ASSERT_EQ(before.rows.size(), 5);
        Show("ReadNHoldingRegister", 2, "7|8");
        held = grid.model()->rowCount() == 5;
        if (held) {
            const Shown during = Grid();
            EXPECT_EQ(during.header, before.header);
            EXPECT_EQ(during.rows, before.rows);
        }
    }
    ASSERT_TRUE(held);
    grid.FlushRefresh();
    ASSERT_EQ(Grid().rows.size(), 2);
    EXPECT_EQ(Grid().rows[1][1], "8");
}

TEST_F(ResultGridFormTest, TheCellMenuActsAfterTheTableChangedShape) {
    Show("ReadNHoldingRegister", 2, "1|2");
    std::vector<std::pair<int, int>> plotted;
    grid.onPlot = [&plotted](int row, int column) { plotted.emplace_back(row, column); };
    const QPoint at = grid.visualRect(grid.model()->index(1, 1)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid.viewport(), &click);
    ASSERT_TRUE(grid.CellMenu->isVisible());
    Show("ReadNHoldingRegister", 5, "1|2|3|4|5");
    grid.FlushRefresh();
    ASSERT_EQ(grid.model()->rowCount(), 5);
    grid.PlotAction->trigger();
    grid.CellMenu->close();
    EXPECT_EQ(plotted, (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST_F(ResultGridFormTest, TheHeaderMenuTurnsFormatColumnsOnAndOff) {
    // 1.0 stored high word first.
    Show("ReadNHoldingRegister", 2, "16256|0");
    QHeaderView& header = *grid.horizontalHeader();
    const QPoint at(10, 5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, header.viewport()->mapToGlobal(at));
    QApplication::sendEvent(header.viewport(), &click);
    ASSERT_TRUE(grid.HeaderMenu->isVisible());
    QAction* float32 = FormatAction(*grid.HeaderMenu, "float32-abcd");
    QAction* ascii = FormatAction(*grid.HeaderMenu, "ascii");
    ASSERT_TRUE(float32 && ascii);
    EXPECT_EQ(qobject_cast<QMenu*>(float32->parent())->title(), "float32");
    EXPECT_FALSE(float32->isChecked());
    float32->trigger();
    ascii->trigger();
    grid.HeaderMenu->close();
    EXPECT_EQ(Grid().header.mid(8), QStringList({"float32-abcd", "ascii"}));
    EXPECT_EQ(Grid().rows[0].mid(8), QStringList({"1", "?."}));
    float32->trigger();
    EXPECT_EQ(Grid().header.mid(8), QStringList({"ascii"}));
    // Formats set from elsewhere show as checked the next time the menu opens.
    results.SetValueFormats({ValueFormat{ValueKind::Float32}});
    QApplication::sendEvent(header.viewport(), &click);
    EXPECT_TRUE(float32->isChecked());
    EXPECT_FALSE(ascii->isChecked());
    grid.HeaderMenu->close();
}

TEST_F(ResultGridFormTest, TheHeaderMenuChoosesHowAddressesAreNamed) {
    Show("ReadNInputRegister", 2, "1|2");
    const struct {
        const char* notation;
        QStringList addresses;
    } cases[] = {
        {"modicon", {"30101", "30102"}},
        {"one", {"101", "102"}},
        {"protocol", {"%MW100", "%MW101"}},
    };
    for (const auto& c : cases) {
        QAction* action = FormatAction(*grid.HeaderMenu, QString::fromLatin1(c.notation));
        ASSERT_TRUE(action) << c.notation;
        action->trigger();
        EXPECT_EQ(results.Notation(), ParseAddressNotation(QString::fromLatin1(c.notation)));
        EXPECT_EQ((QStringList{Grid().rows[0].value(0), Grid().rows[1].value(0)}), c.addresses)
            << c.notation;
    }
}
