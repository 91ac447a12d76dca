// Started with LANGUAGE=fr (see tests/CMakeLists.txt), as a user of a French desktop would.
#include "app/main_form.h"
#include "app/program_paths.h"
#include "execution/port_setup_form.h"
#include "help/help_form.h"
#include "modbus_rtu/tarnel_cport.h"
#include "platform/images_form.h"
#include "platform/tcp_socket_link.h"
#include "platform/translation.h"
#include "requests/function_codes.h"
#include "requests/model_form.h"
#include "requests/request_grid_form.h"
#include "requests/request_models.h"
#include "results/statistics_form.h"
#include "scan/scan_com_form.h"
#include "scan/scan_ip_form.h"
#include "scan/scan_req_form.h"
#include "tests/fixtures/fake_serial_link.h"
#include "tests/fixtures/paths.h"
#include "transfer/transfer_com_form.h"
#include "transfer/transfer_ip_form.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

struct Shown {
    QStringList tabs;
    QString requestAll;
    QString status;
    QString slaveColumn;
    QString swapCell;
    QString help;
    // The toolkit's own text on a message box's button.
    QString yesButton;
    // Columns of the request grid narrower than their title or a value of the example requests.
    QStringList cutColumns;
    int width = 0;
    // The serial setup's parity and flow control lists.
    QStringList parities;
    QStringList flowControls;
    QImage logo;
};

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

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
    const int swap = TRequestGridModel::FieldColumn(RequestField::SWAP);
    shown.swapCell = main.RequestDBGrid->model()->index(0, swap).data().toString();
    shown.help = help.RichEdit->toPlainText();
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes);
    shown.yesButton = box.button(QMessageBox::Yes)->text();
    const TPortSetupForm serial(SerialSettings{}, {});
    shown.parities = Items(*serial.ParityCombo);
    shown.flowControls = Items(*serial.FlowControlCombo);
    shown.logo = LogoPicture().toImage();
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
    EXPECT_EQ(shown.swapCell, "Faux");
    EXPECT_TRUE(shown.help.contains(QString::fromUtf8("Fonctionnalités")));
    EXPECT_EQ(shown.yesButton, "&Oui");
    EXPECT_EQ(shown.cutColumns.join(", ").toStdString(), "") << shown.width;
    EXPECT_EQ(shown.parities, QStringList({"Sans", "Impaire", "Paire", "Marque", "Espace"}));
    EXPECT_EQ(shown.flowControls, QStringList({QString::fromUtf8("Matériel"), "Logiciel", "Sans",
                                               QString::fromUtf8("Personnalisé")}));
    EXPECT_NE(shown.logo, LogoPicture().toImage()) << "the line under the logo is French";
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
    EXPECT_EQ(shown.swapCell, "False");
    EXPECT_TRUE(shown.help.contains("Features"));
    EXPECT_EQ(shown.yesButton, "&Yes");
    EXPECT_EQ(shown.parities, QStringList({"None", "Odd", "Even", "Mark", "Space"}));
    EXPECT_EQ(shown.flowControls, QStringList({"Hardware", "Software", "None", "Custom"}));
    EXPECT_EQ(shown.cutColumns.join(", ").toStdString(), "") << shown.width;
}

// The texts of `window` that it shows cut: a label, button or box narrower than its text, a
// table column narrower than its title or a value, and columns beyond the table's view.
QStringList CutTexts(QWidget& window) {
    QStringList cut;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisible() && label->width() < label->sizeHint().width())
            cut << label->text();
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->width() < button->sizeHint().width())
            cut << button->text();
    }
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) {
        if (box->width() < box->minimumSizeHint().width())
            cut << box->title();
    }
    for (const QTableView* table : window.findChildren<QTableView*>()) {
        const QHeaderView& header = *table->horizontalHeader();
        for (int column = 0; column < header.count(); ++column) {
            const int needed =
                std::max(header.sectionSizeHint(column),
                         static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(column));
            if (!table->isColumnHidden(column) && table->columnWidth(column) < needed)
                cut << table->model()->headerData(column, Qt::Horizontal).toString();
        }
        if (header.length() > table->viewport()->width())
            cut << table->objectName() + " beyond its view";
    }
    return cut;
}

// Requests of every function with long names, as models or as requests with statistics.
void FillRequests(TRequestTable& table) {
    for (int position = 0; position < kFunctionCount; ++position) {
        table.Append();
        table.Edited().SetString(RequestField::FUNCTION, FunctionName(position));
        table.Edited().SetString(
            RequestField::NAME, QStringLiteral("Pompe de relevage %1 du poste nord").arg(position));
        table.Edited().SetFloat(RequestField::VALUE, 65535);
        table.Post();
    }
}

struct FrenchWindowsTest : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(LoadProgramTranslations(QString::fromStdString(fixtures::BinaryDir())));
    }
    void TearDown() override { UnloadProgramTranslations(); }

    // Shows `window` as it opens and lists what it cuts.
    static std::string Cut(QWidget& window) {
        window.show();
        QCoreApplication::processEvents();
        return CutTexts(window).join(", ").toStdString();
    }
};

TEST_F(FrenchWindowsTest, ScanAndTransferWindowsShowTheirTextsWhole) {
    TModbusTcpClient client{std::make_unique<TcpSocketLink>()};
    TModBus master(std::make_unique<fixtures::FakeSerialLink>());
    TcpTimeouts timeouts;
    TScanRequest custom;
    TScanReqForm customForm(custom);
    bool stopRequested = false;
    TScanIPForm scanIP(client, timeouts, custom, customForm, stopRequested);
    TScanCOMForm scanCOM(master, custom, customForm, stopRequested);
    TTransfertIPForm transferIP(client, timeouts);
    TTransfertCOMForm transferCOM(master);
    EXPECT_EQ(scanIP.GoodResOnlyCBox->text(),
              QString::fromUtf8("N’afficher que les bons résultats"));
    for (QWidget* window :
         std::initializer_list<QWidget*>{&scanIP, &scanCOM, &customForm, &transferIP, &transferCOM})
        EXPECT_EQ(Cut(*window), "") << window->objectName().toStdString();
}

TEST_F(FrenchWindowsTest, ModelAndStatisticsWindowsFitTheirColumns) {
    QTemporaryDir dir;
    TRequestModels models(dir.filePath("Corvanel.mod"));
    FillRequests(models.DatabaseModel);
    TModelForm modelWindow(models);
    EXPECT_EQ(Cut(modelWindow), "");

    TRequestTable requests;
    FillRequests(requests);
    TRequestStatistics statistics;
    statistics.Count(requests.KeyAt(0), RunEnd::Success, 1234);
    TStatisticsForm statisticsWindow(statistics, requests);
    EXPECT_EQ(Cut(statisticsWindow), "");
}

} // namespace
