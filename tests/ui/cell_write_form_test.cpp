#include "app/main_form.h"
#include "requests/function_codes.h"
#include "results/cell_write.h"
#include "results/cell_write_form.h"
#include "results/result_grid_form.h"
#include "tests/ui/demo_window.h"
#include "tests/ui/modal.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using uitest::WhenModal;

// Holding registers and coils from 100 on hold what is written; 0 to 2 change by themselves.
constexpr int kAddress = 100;

class CellWriteFormTest : public uitest::DemoWindowTest {
protected:
    void SetUp() override {
        main = OpenWindow();
        main->Session().Results.SetValueFormats(
            {*ParseValueFormat(u"float32-abcd"), *ParseValueFormat(u"ascii")});
    }

    void Read(int function, int length, bool swap = false) {
        TRequestTable& table = main->Session().Database;
        if (table.IsEmpty())
            AppendRequest(*main, function, kAddress, length, device.Port());
        table.Edit();
        table.Edited().SetString(RequestField::FUNCTION, RequestFunctionText(function));
        table.Edited().SetInteger(RequestField::LENGTH, length);
        table.Edited().SetBoolean(RequestField::SWAP, swap);
        table.Post();
        RunOnce(*main);
    }

    int Column(const QString& header) const {
        const TResultTable& results = main->Session().Results;
        for (int column = 0; column < results.ColumnCount(); ++column) {
            if (results.Cell(0, column) == header)
                return column;
        }
        ADD_FAILURE() << "no column " << header.toStdString();
        return 0;
    }

    QString Shown(int row, const QString& header) const {
        return main->ResultRegisterSGrid->model()->index(row, Column(header)).data().toString();
    }

    // Opens the cells' context menu on the cell; its "Write value..." action.
    QAction& MenuOn(int row, const QString& header) {
        TResultGrid& grid = *main->ResultRegisterSGrid;
        const QPoint at = grid.visualRect(grid.model()->index(row, Column(header))).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &click);
        EXPECT_TRUE(grid.CellMenu->isVisible());
        grid.CellMenu->close();
        return *grid.WriteAction;
    }

    static void Type(TCellWriteDialog& dialog, const QString& text) {
        dialog.ValueEdit->setText(text);
        dialog.findChild<QPushButton*>("WriteBtn")->click();
    }

    std::unique_ptr<TMainForm> main;
};

TEST_F(CellWriteFormTest, AWrittenValueShowsInItsColumnAfterTheRunAgain) {
    const struct {
        const char* header;
        bool swap;
        int row;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"Word", false, 0, "-1234", "-1234"},      {"Word", true, 1, "513", "513"},
        {"DWord", false, 2, "-100000", "-100000"}, {"DWord", true, 0, "305419896", "305419896"},
        {"Float", false, 1, "2.5", "2.5"},         {"Float", true, 3, "-0.75", "-0.75"},
        {"Hex", true, 4, "beef", "BEEF"},          {"Binary", false, 5, "1010", "0000000000001010"},
        {"float32-abcd", true, 2, "-7.5", "-7.5"}, {"ascii", true, 5, "OK", "OK"},
    };
    for (const auto& c : cases) {
        const QString header = QString::fromLatin1(c.header);
        SCOPED_TRACE(testing::Message() << c.header << (c.swap ? " swapped " : " ") << c.typed);
        Read(mbfcReadNHoldingRegister, 6, c.swap);
        const QString before = Shown(c.row, header);
        QAction& write = MenuOn(c.row, header);
        ASSERT_TRUE(write.isEnabled());
        WhenModal<TCellWriteDialog>([&](TCellWriteDialog& dialog) {
            EXPECT_EQ(dialog.ValueEdit->text(), before);
            TSession& session = main->Session();
            const std::optional<CellColumn> column = session.WritableCell(
                session.Results, session.Database.CurrentKey(), c.row, Column(header));
            ASSERT_TRUE(column);
            EXPECT_EQ(dialog.RangeLabel->text(), CellWriteRangeText(*column, "."));
            Type(dialog, QString::fromLatin1(c.typed));
            EXPECT_FALSE(dialog.isVisible()) << dialog.OutcomeLabel->text().toStdString();
        });
        write.trigger();
        EXPECT_EQ(Shown(c.row, header), c.shown);
        EXPECT_EQ(main->StatusText->text(), "Value written");
    }
}

TEST_F(CellWriteFormTest, ACoilIsSwitchedFromItsBitCell) {
    for (const char* value : {"1", "0"}) {
        Read(mbfcReadCoilStatus, 4);
        WhenModal<TCellWriteDialog>([value](TCellWriteDialog& dialog) {
            EXPECT_EQ(dialog.RangeLabel->text(), "0 to 1");
            Type(dialog, QString::fromLatin1(value));
        });
        MenuOn(2, "Bit").trigger();
        EXPECT_EQ(Shown(2, "Bit"), value);
    }
}

TEST_F(CellWriteFormTest, ARefusedValueKeepsTheDialogOpenAndSendsNothing) {
    Read(mbfcReadNHoldingRegister, 2);
    WhenModal<TCellWriteDialog>([](TCellWriteDialog& dialog) { Type(dialog, "77"); });
    MenuOn(0, "Word").trigger();
    WhenModal<TCellWriteDialog>([](TCellWriteDialog& dialog) {
        Type(dialog, "70000");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.OutcomeLabel->text(), "Value 70000 out of range (-32768 to 65535)");
        dialog.reject();
    });
    MenuOn(0, "Word").trigger();
    // A value past the request's last row would not show after the run again.
    WhenModal<TCellWriteDialog>([](TCellWriteDialog& dialog) {
        Type(dialog, "1");
        EXPECT_EQ(dialog.OutcomeLabel->text(),
                  "The value needs 2 registers; the request reads 1 from this row on");
        dialog.reject();
    });
    MenuOn(1, "DWord").trigger();
    RunOnce(*main);
    EXPECT_EQ(Shown(0, "Word"), "77");
}

TEST_F(CellWriteFormTest, NothingIsOfferedWhereNoValueIsWrittenOrWhileACycleRuns) {
    Read(mbfcReadNInputRegister, 2);
    EXPECT_FALSE(MenuOn(0, "Word").isEnabled());
    Read(mbfcReadNHoldingRegister, 2);
    EXPECT_FALSE(MenuOn(0, "Address").isEnabled());
    EXPECT_TRUE(MenuOn(0, "Word").isEnabled());
    main->LoopCB->setChecked(true);
    QTest::mouseClick(main->RequestBtn, Qt::LeftButton);
    EXPECT_FALSE(MenuOn(0, "Word").isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(main->Session().Cycle().CycleBusy, 10000);
    EXPECT_FALSE(MenuOn(0, "Word").isEnabled());
    QTest::mouseClick(main->RequestBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(*main), 10000);
    EXPECT_TRUE(MenuOn(0, "Word").isEnabled());
}

} // namespace
