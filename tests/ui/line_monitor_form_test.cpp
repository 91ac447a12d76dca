// The "Monitor" window on a real line: a socat pty pair with a conversation played into one end
// while the window listens at the other.

#include "modbus_rtu/tarnel_cport.h"
#include "platform/tcp_serial_link.h"
#include "results/line_monitor_form.h"
#include "tests/fixtures/hex_bytes.h"
#include "tests/fixtures/played_line.h"
#include "tests/fixtures/pty_pair.h"
#include "tests/ui/demo_window.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using fixtures::Framed;
using fixtures::Played;

constexpr int kBaud = 9600;
// At 9600 baud the line's silence is 4 ms: frames 30 ms apart stand apart.
constexpr int kGapMs = 30;

SerialSettings Line(const std::string& port) {
    SerialSettings settings;
    settings.Port = port;
    settings.BaudRate = br9600;
    return settings;
}

QString Cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole) {
    return model.data(model.index(row, column), role).toString();
}

void Choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
}

std::vector<Played> Conversation() {
    return {{Framed({1, 3, 0, 100, 0, 2}), kGapMs}, {Framed({1, 3, 4, 0x3F, 0xC0, 0, 0}), kGapMs},
            {Framed({2, 4, 0, 0, 0, 1}), kGapMs},   {Framed({2, 4, 2, 0, 42}), kGapMs},
            {Framed({1, 6, 0, 9, 0, 5}), kGapMs},   {Framed({1, 6, 0, 9, 0, 5}), kGapMs},
            {Framed({1, 3, 0, 200, 0, 1}), kGapMs}, {Framed({1, 0x83, 2}), kGapMs},
            {Framed({3, 1, 0, 0, 0, 3}), kGapMs},   {Framed({2, 1, 0, 0, 0, 3}), kGapMs},
            {Framed({2, 1, 1, 0x05}), kGapMs}};
}

TEST(LineMonitorFormTest, ShowsAPlayedConversationFiltersPausesAndSaves) {
    fixtures::PtyPair line;
    TLineMonitorForm form(Line(line.Second()), [] { return std::optional<std::string>(); });
    form.listPorts = [] { return QStringList(); };
    QTemporaryDir dir;
    const QString csv = dir.filePath("traffic.csv");
    form.chooseCsvPath = [csv] { return csv; };
    form.show();
    QTest::mouseClick(form.StartBtn, Qt::LeftButton);
    ASSERT_TRUE(form.StatusText->text().startsWith("Listening on"))
        << form.StatusText->text().toStdString();
    EXPECT_FALSE(form.StartBtn->isEnabled());
    EXPECT_FALSE(form.PortCombo->isEnabled());

    fixtures::PlayOnLine(line.First(), Conversation());
    const QAbstractItemModel& rows = *form.ExchangeView->model();
    QTRY_COMPARE_WITH_TIMEOUT(rows.rowCount(), 6, 5000);
    const struct {
        const char* slave;
        const char* function;
        const char* values;
        const char* fault;
    } expected[] = {{"1", "3", "16320|0", ""},   {"2", "4", "42", ""},
                    {"1", "6", "5", ""},         {"1", "3", "", ""},
                    {"3", "1", "", "no answer"}, {"2", "1", "1|0|1", ""}};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(rows, row, TMonitorTable::Slave), expected[row].slave);
        EXPECT_EQ(Cell(rows, row, TMonitorTable::Function), expected[row].function);
        EXPECT_EQ(Cell(rows, row, TMonitorTable::Values), expected[row].values);
        EXPECT_EQ(Cell(rows, row, TMonitorTable::Error), expected[row].fault);
    }
    EXPECT_EQ(Cell(rows, 3, TMonitorTable::Exception), "2");
    EXPECT_TRUE(
        Cell(rows, 0, TMonitorTable::Time, Qt::ToolTipRole)
            .contains(
                QString::fromStdString(fixtures::Hex(Framed({1, 3, 0, 100, 0, 2}))).toUpper()));
    Choose(form.FormatCombo, "float32-abcd");
    EXPECT_EQ(Cell(rows, 0, TMonitorTable::Values), "1.5");

    // The summary: slave, requests, answers, exceptions, no answer.
    const QAbstractItemModel& summary = *form.SummaryView->model();
    ASSERT_EQ(summary.rowCount(), 3);
    for (const auto& [row, cells] :
         std::vector<std::pair<int, QStringList>>{{0, {"1", "3", "3", "1", "0"}},
                                                  {1, {"2", "2", "2", "0", "0"}},
                                                  {2, {"3", "1", "0", "0", "1"}}}) {
        QStringList shown;
        for (int column = 0; column < cells.size(); ++column)
            shown << Cell(summary, row, column);
        EXPECT_EQ(shown, cells) << row;
    }

    Choose(form.SlaveFilterCombo, "2");
    EXPECT_EQ(rows.rowCount(), 2);
    Choose(form.FunctionFilterCombo, "1");
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(Cell(rows, 0, TMonitorTable::Values), "1|0|1");
    Choose(form.SlaveFilterCombo, "All");
    Choose(form.FunctionFilterCombo, "All");
    EXPECT_EQ(rows.rowCount(), 6);

    // Paused, the table stands while the line is still read.
    QTest::mouseClick(form.PauseBtn, Qt::LeftButton);
    fixtures::PlayOnLine(line.First(), {{Framed({1, 3, 0, 100, 0, 2}), kGapMs},
                                        {Framed({1, 3, 4, 0x41, 0x20, 0, 0}), kGapMs},
                                        {Framed({1, 6, 0, 9, 0, 6}), kGapMs}});
    QTRY_COMPARE_WITH_TIMEOUT(form.Monitor().ExchangeCount(), 7, 5000);
    EXPECT_EQ(rows.rowCount(), 6);
    EXPECT_TRUE(form.CountsText->text().contains("paused: 1"))
        << form.CountsText->text().toStdString();
    QTest::mouseClick(form.PauseBtn, Qt::LeftButton);
    ASSERT_EQ(rows.rowCount(), 7);
    EXPECT_EQ(Cell(rows, 6, TMonitorTable::Values), "10");

    // The master of the program keeps off the port while the monitor listens on it.
    TModBus master(std::make_unique<SerialOrTcpLink>());
    master.SetSettings(Line(line.Second()));
    master.SetTimeouts({.ReadInterval = 10, .ReadTotalMultiplier = 0, .ReadTotalConstant = 100});
    const Reply refused = master.Transact(Exchange{});
    EXPECT_EQ(refused.status, ReplyStatus::NotConnected);
    EXPECT_NE(refused.detail.find("bus monitor"), std::string::npos) << refused.detail;

    QTest::mouseClick(form.SaveCsvBtn, Qt::LeftButton);
    QFile saved(csv);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << form.StatusText->text().toStdString();
    EXPECT_EQ(saved.readAll().count('\n'), 8);

    QTest::mouseClick(form.StopBtn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(form.StartBtn->isEnabled(), 5000);
    EXPECT_EQ(form.StatusText->text(), "Stopped.");
    // The row of the request the end of listening found unanswered.
    EXPECT_EQ(Cell(rows, 7, TMonitorTable::Error), "no answer");
    EXPECT_EQ(master.Transact(Exchange{}).status, ReplyStatus::NoAnswer)
        << "the port is free again";
}

class MonitorFromMainWindowTest : public uitest::DemoWindowTest {};

TEST_F(MonitorFromMainWindowTest, ServesTheSerialTabAndRefusesTheMastersOpenPort) {
    fixtures::PtyPair line;
    const auto main = OpenWindow();
    EXPECT_FALSE(main->MonitorBtn->isVisible()) << "not on the Modbus IP tab";
    main->MainTabControl->setCurrentIndex(1);
    ASSERT_TRUE(main->MonitorBtn->isVisible());
    main->Session().SerialMaster().SetSettings(Line(line.First()));
    main->Session().SerialMaster().Open();

    QTest::mouseClick(main->MonitorBtn, Qt::LeftButton);
    TLineMonitorForm* monitor = main->MonitorForm();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
    monitor->PortCombo->setCurrentText(QString::fromStdString(line.First()));
    QTest::mouseClick(monitor->StartBtn, Qt::LeftButton);
    EXPECT_TRUE(monitor->StatusText->text().contains("is open for the requests of the serial tab"))
        << monitor->StatusText->text().toStdString();
    EXPECT_TRUE(monitor->StartBtn->isEnabled());
    monitor->close();
}

} // namespace
