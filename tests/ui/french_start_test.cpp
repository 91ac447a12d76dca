// Started with LANGUAGE=fr (see tests/CMakeLists.txt), as a user of a French desktop would.
#include "app/main_form.h"
#include "app/program_paths.h"
#include "help/help_form.h"
#include "platform/translation.h"
#include "requests/request_grid_form.h"
#include "tests/fixtures/paths.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

struct Shown {
    QStringList tabs;
    QString requestAll;
    QString status;
    QString slaveColumn;
    QString help;
    // The toolkit's own text on a message box's button.
    QString yesButton;
    // Columns of the request grid narrower than their title or a value of the example requests.
    QStringList cutColumns;
    int width = 0;
};

// The width a column needs to show its title and every value whole.
int NeededWidth(const TRequestGrid& grid, int column) {
    QStyleOptionViewItem option;
    option.initFrom(grid.viewport());
    option.font = grid.font();
    int needed = grid.horizontalHeader()->sectionSizeHint(column);
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        const QModelIndex index = grid.model()->index(row, column);
        needed =
            std::max(needed, grid.itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return needed;
}

QStringList CutColumns(const TRequestGrid& grid) {
    QStringList cut;
    const QHeaderView* header = grid.horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        const int needed = NeededWidth(grid, column);
        if (!grid.isColumnHidden(column) && grid.columnWidth(column) < needed)
            cut << grid.model()->headerData(column, Qt::Horizontal).toString();
    }
    return cut;
}

// Loads the catalogs as the program does at start from `programFolder`, then makes and shows
// the windows as a first start without settings, with the example requests loaded.
Shown StartIn(const QString& programFolder, bool* loaded) {
    *loaded = LoadProgramTranslations(programFolder);
    QTemporaryDir dir;
    TMainForm main(dir.filePath("Corvanel.ini"));
    THelpForm help;
    main.show();
    main.LoadFile(QString::fromStdString(fixtures::SourceDir()) + "/examples/demo.Req");
    Shown shown;
    shown.cutColumns = CutColumns(*main.RequestDBGrid);
    shown.width = main.width();
    for (int tab = 0; tab < main.MainTabControl->count(); ++tab)
        shown.tabs << main.MainTabControl->tabText(tab);
    shown.requestAll = main.RequestAllBtn->text();
    shown.status = main.StatusText->text();
    const int slave = TRequestGridModel::FieldColumn(RequestField::SLAVE);
    shown.slaveColumn = main.RequestDBGrid->model()->headerData(slave, Qt::Horizontal).toString();
    shown.help = help.RichEdit->toPlainText();
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes);
    shown.yesButton = box.button(QMessageBox::Yes)->text();
    UnloadProgramTranslations();
    return shown;
}

TEST(FrenchStartTest, TheBuiltCatalogShowsTheWindowsAndTheHelpInFrench) {
    ASSERT_EQ(qgetenv("LANGUAGE"), "fr");
    bool loaded = false;
    const Shown shown = StartIn(QString::fromStdString(fixtures::BinaryDir()), &loaded);
    ASSERT_TRUE(loaded) << "no catalog in " << fixtures::BinaryDir() << "/locale/fr";
    EXPECT_EQ(shown.tabs, QStringList({"Modbus IP", QString::fromUtf8("Modbus Série"),
                                       QString::fromUtf8("À propos")}));
    EXPECT_EQ(shown.requestAll, QString::fromUtf8("Tout requêter"));
    EXPECT_EQ(shown.status, "Bienvenue...");
    EXPECT_EQ(shown.slaveColumn, "Esclave");
    EXPECT_TRUE(shown.help.contains(QString::fromUtf8("Fonctionnalités")));
    EXPECT_EQ(shown.yesButton, "&Oui");
    EXPECT_EQ(shown.cutColumns.join(", ").toStdString(), "") << shown.width;
}

TEST(FrenchStartTest, WithoutACatalogEverythingStaysEnglish) {
    QTemporaryDir emptyProgramFolder;
    bool loaded = true;
    const Shown shown = StartIn(emptyProgramFolder.path(), &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(shown.tabs, QStringList({"Modbus IP", "Modbus Serial", "About"}));
    EXPECT_EQ(shown.requestAll, "Request all");
    EXPECT_EQ(shown.status, "Welcome...");
    EXPECT_EQ(shown.slaveColumn, "Slave");
    EXPECT_TRUE(shown.help.contains("Features"));
    EXPECT_EQ(shown.yesButton, "&Yes");
    EXPECT_EQ(shown.cutColumns.join(", ").toStdString(), "") << shown.width;
}

} // namespace
