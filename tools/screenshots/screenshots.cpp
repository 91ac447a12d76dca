// Takes the pictures of the real windows that the README shows:
//   screenshots OUTPUT_FOLDER REQUEST_FILE [--every-window]
// scripts/screenshots runs it under Xvfb with the demo device serving the file's requests. The
// language follows the environment (LANGUAGE=fr), as the program's does. --every-window adds
// the windows whose texts a translation must fit: both scans, both transfers, the models of
// "Corvanel.mod" in the working folder and the statistics.
#include "app/main_form.h"
#include "app/program_paths.h"
#include "help/help_form.h"
#include "maps/register_map.h"
#include "platform/event_pump.h"
#include "requests/request_file.h"
#include "requests/request_form.h"
#include "requests/request_grid_form.h"
#include "results/cell_write.h"
#include "results/line_monitor_form.h"
#include "results/request_watch_form.h"
#include "results/result_grid_form.h"
#include "results/trend_form.h"
#include "scan/scan_ip_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Lets the windows work until `done` holds, for at most `limitMs`.
bool RunUntil(const std::function<bool()>& done, int limitMs) {
    const QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return done();
}

void Settle() {
    RunUntil([] { return false; }, 300);
}

bool Save(QWidget& window, const QString& path) {
    if (window.grab().save(path))
        return true;
    std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

bool AllRun(const TMainForm& main) {
    for (const TRequestRecord& record : main.Session().Database.Records()) {
        if (record.AsInteger(RequestField::RESULT) == 0)
            return false;
    }
    return true;
}

// Runs "Request all" over the list to its end.
bool RequestAll(TMainForm& main) {
    main.RequestAllBtn->click();
    if (!RunUntil([&main] { return AllRun(main) && !main.Session().Cycle().CycleBusy; }, 30000)) {
        std::fprintf(stderr, "screenshots: the requests did not all run\n");
        return false;
    }
    return true;
}

// The main window after "Request all", with the first request's answer in the result table.
bool MainWindowAfterRequestAll(TMainForm& main, const QString& requests, const QString& path) {
    main.LoadFile(requests);
    if (!RequestAll(main))
        return false;
    main.Session().Database.MoveTo(0);
    Settle();
    return Save(main, path);
}

// The trend window with the demo device's counter (Word of row 0) and sine (Float of row 1)
// plotted while the first request loops for a while.
bool TrendWindow(TMainForm& main, const QString& path) {
    constexpr int kWordColumn = 1;
    constexpr int kFloatColumn = 3;
    constexpr int kLoopMs = 12000;
    main.Session().Database.MoveTo(0);
    QAbstractItemModel* cells = main.ResultRegisterSGrid->model();
    main.ResultRegisterSGrid->PlotCell(cells->index(0, kWordColumn));
    main.ResultRegisterSGrid->PlotCell(cells->index(1, kFloatColumn));
    main.LoopCB->setChecked(true);
    main.RequestBtn->click();
    RunUntil([] { return false; }, kLoopMs);
    main.LoopCB->setChecked(false);
    RunUntil([&main] { return !main.Session().Cycle().CycleBusy; }, 5000);
    Settle();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* trend = dynamic_cast<TTrendForm*>(window); trend && trend->isVisible()) {
            const bool saved = Save(*trend, path);
            trend->close();
            return saved;
        }
    }
    std::fprintf(stderr, "screenshots: no trend window\n");
    return false;
}

// "Request all" with "Loop" for `loopMs`, then until the cycle has ended.
void LoopRequestAll(TMainForm& main, int loopMs) {
    main.LoopCB->setChecked(true);
    main.RequestAllBtn->click();
    RunUntil([] { return false; }, loopMs);
    main.LoopCB->setChecked(false);
    RunUntil([&main] { return !main.Session().Cycle().CycleBusy; }, 5000);
    Settle();
}

// A window as a desktop frames it: its title above it, which a display without a window
// manager does not draw.
QImage Framed(QWidget& window) {
    constexpr int kTitleHeight = 26;
    const QPixmap content = window.grab();
    QImage framed(content.width(), content.height() + kTitleHeight, QImage::Format_RGB32);
    QPainter painter(&framed);
    painter.fillRect(0, 0, framed.width(), kTitleHeight, window.palette().color(QPalette::Dark));
    painter.setPen(window.palette().color(QPalette::BrightText));
    painter.drawText(QRect(8, 0, framed.width() - 16, kTitleHeight), Qt::AlignVCenter,
                     window.windowTitle());
    painter.drawPixmap(0, kTitleHeight, content);
    return framed;
}

// Three requests of the list in windows of their own, side by side, while the whole list loops
// with the main window's selection kept on the last request.
bool WatchWindows(TMainForm& main, const QString& path) {
    constexpr int kGap = 12;
    constexpr QSize kWindowSize(560, 330);
    constexpr int kLoopMs = 4000;
    QList<TRequestWatchForm*> forms;
    for (int row = 0; row < 3; ++row)
        forms << main.WatchWindows().OpenRow(row);
    for (TRequestWatchForm* form : forms)
        form->resize(kWindowSize);
    main.KeepSelectionAction->setChecked(true);
    main.Session().Database.MoveTo(3);
    LoopRequestAll(main, kLoopMs);
    QList<QImage> shots;
    for (TRequestWatchForm* form : forms)
        shots << Framed(*form);
    QImage picture(shots.size() * (kWindowSize.width() + kGap) + kGap,
                   shots.first().height() + 2 * kGap, QImage::Format_RGB32);
    picture.fill(main.palette().color(QPalette::Mid));
    QPainter painter(&picture);
    for (qsizetype i = 0; i < shots.size(); ++i)
        painter.drawImage(kGap + static_cast<int>(i) * (kWindowSize.width() + kGap), kGap,
                          shots[i]);
    painter.end();
    for (TRequestWatchForm* form : forms)
        form->close();
    main.KeepSelectionAction->setChecked(false);
    Settle();
    if (picture.save(path))
        return true;
    std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

// The monitor window hearing the demo list loop on the serial tab: the window's master on
// CORVANEL_SCREENSHOT_SERIAL, the monitor on CORVANEL_SCREENSHOT_TAP, where scripts/screenshots
// puts line-tap's copy of that line. Without them there is no picture, and no failure.
bool MonitorWindow(TMainForm& main, const QString& path) {
    constexpr int kLoopMs = 3000;
    const QString serial = qEnvironmentVariable("CORVANEL_SCREENSHOT_SERIAL");
    const QString tap = qEnvironmentVariable("CORVANEL_SCREENSHOT_TAP");
    if (serial.isEmpty() || tap.isEmpty()) {
        std::fprintf(stderr, "screenshots: no serial line given, no monitor window\n");
        return true;
    }
    main.MainTabControl->setCurrentIndex(1);
    SerialSettings line = main.Session().SerialMaster().Settings();
    line.Port = serial.toStdString();
    line.BaudRate = br19200;
    main.Session().SerialMaster().SetSettings(line);
    main.MonitorBtn->click();
    TLineMonitorForm& monitor = *main.MonitorForm();
    monitor.PortCombo->setCurrentText(tap);
    monitor.BaudRateCombo->setCurrentIndex(monitor.BaudRateCombo->findData(19200));
    monitor.StartBtn->click();
    main.Session().Database.MoveTo(0);
    LoopRequestAll(main, kLoopMs);
    monitor.ExchangeView->selectRow(monitor.ExchangeView->model()->rowCount() - 3);
    const QImage picture = Framed(monitor);
    monitor.StopBtn->click();
    RunUntil([&monitor] { return !monitor.Monitor().Listening(); }, 3000);
    monitor.close();
    main.MainTabControl->setCurrentIndex(0);
    Settle();
    if (picture.save(path))
        return true;
    std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

// "Check all" over examples/commissioning.Req with one value changed on the device, so that a
// check fails: the main window with its "Check" column, and the report page, which the script
// turns into a picture in a browser. The device gets its value back afterwards.
bool CheckWindows(TMainForm& main, const QString& requests, const QString& output) {
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("commissioning.Req"));
    QFile::copy(QFileInfo(requests).dir().filePath(QStringLiteral("commissioning.Req")), list);
    main.LoadFile(list);
    QString report;
    main.OpenCheckReport = [&report](const QString& path) { report = path; };
    main.CheckAllBtn->click();
    TSession& session = main.Session();
    constexpr int kStatusWords = 2;
    constexpr int kStatusRow = 3;
    const TRequestTable::RecordKey status = session.Database.KeyAt(kStatusWords);
    session.WriteRow(status, kStatusRow, CellColumn{}, QStringLiteral("14"));
    main.CheckAllBtn->click();
    session.Database.MoveTo(kStatusWords);
    Settle();
    const QString page = output + "/check-report.html";
    QFile::remove(page); // a copy never overwrites
    const bool ok = Save(main, output + "/check-column.png") && QFile::copy(report, page);
    session.WriteRow(status, kStatusRow, CellColumn{}, QStringLiteral("13"));
    Settle();
    return ok;
}

// examples/demo-map.csv imported and run: the setpoints' request shows its values scaled, with
// their unit, in the result table's last columns.
bool MapValues(TMainForm& main, const QString& requests, const QString& path) {
    QFile map(QFileInfo(requests).dir().filePath(QStringLiteral("demo-map.csv")));
    if (!map.open(QIODevice::ReadOnly))
        return false;
    const MapImport imported = ReadRegisterMap(map.readAll());
    std::vector<MapProblem> problems;
    const QList<TRequestRecord> records =
        MapRequests(imported.rows, MapTarget{QStringLiteral("127.0.0.1"), 1502, 1}, problems);
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("demo-map.Req"));
    WriteRequestFile(list, records);
    main.LoadFile(list);
    TSession& session = main.Session();
    constexpr int kSetpoints = 3;
    const TRequestTable::RecordKey setpoints = session.Database.KeyAt(kSetpoints);
    const QStringList values{"215", "1013", "-5"};
    for (int row = 0; row < values.size(); ++row)
        session.WriteRow(setpoints, row, CellColumn{}, values[row]);
    if (!RequestAll(main))
        return false;
    session.Database.MoveTo(kSetpoints);
    Settle();
    return Save(main, path);
}

// The request editor over the current request, as a double click opens it.
bool Editor(TMainForm& main, const QString& path) {
    bool saved = false;
    QTimer::singleShot(500, [&saved, path] {
        if (QWidget* editor = QApplication::activeModalWidget()) {
            saved = Save(*editor, path);
            editor->close();
        }
    });
    Q_EMIT main.RequestDBGrid->doubleClicked(main.RequestDBGrid->currentIndex());
    return saved;
}

// The TCP scan window after a scan of the demo device's address and its two neighbours.
bool ScanReport(TMainForm& main, const QString& path) {
    bool saved = false;
    QTimer::singleShot(500, [&saved, path] {
        auto* window = dynamic_cast<TScanIPForm*>(QApplication::activeModalWidget());
        if (!window)
            return;
        TScanIP& scan = window->Scanner();
        scan.SetStartIP(0x7F000001);
        scan.SetEndIP(0x7F000003);
        scan.SetPort(1502);
        scan.SetEndSlave(2);
        scan.SetStartSlave(1);
        window->ShowRange();
        window->ScanBtn->click();
        RunUntil([&scan] { return !scan.Scanning(); }, 30000);
        Settle();
        saved = Save(*window, path);
        window->close();
    });
    main.BusScanBtn->click();
    return saved;
}

// The modal window that `open` opens, as it first shows.
bool ModalWindow(const std::function<void()>& open, const QString& path) {
    bool saved = false;
    QTimer::singleShot(500, [&saved, path] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            saved = Save(*window, path);
            window->close();
        }
    });
    open();
    return saved;
}

// The model window, opened from the request editor's "Load".
bool Models(TMainForm& main, const QString& path) {
    bool saved = false;
    QTimer::singleShot(500, [&saved, path] {
        if (auto* editor = dynamic_cast<TRequestForm*>(QApplication::activeModalWidget())) {
            saved = ModalWindow([editor] { editor->LoadBtn->click(); }, path);
            editor->close();
        }
    });
    Q_EMIT main.RequestDBGrid->doubleClicked(main.RequestDBGrid->currentIndex());
    return saved;
}

bool Statistics(TMainForm& main, const QString& path) {
    main.StatisticsCB->setChecked(true);
    Settle();
    bool saved = false;
    if (auto* window = main.findChild<QWidget*>(QStringLiteral("StatisticsForm")))
        saved = Save(*window, path);
    main.StatisticsCB->setChecked(false);
    return saved;
}

// The scan and transfer windows of both tabs, the models and the statistics.
bool EveryWindow(TMainForm& main, const QString& output) {
    bool ok = Models(main, output + "/models.png") && Statistics(main, output + "/statistics.png");
    for (const auto& [tab, name] : {std::pair{0, "tcp"}, std::pair{1, "serial"}}) {
        main.MainTabControl->setCurrentIndex(tab);
        ok = ok &&
             ModalWindow([&main] { main.BusScanBtn->click(); },
                         QStringLiteral("%1/scan-%2.png").arg(output, name)) &&
             ModalWindow([&main] { main.TransferBtn->click(); },
                         QStringLiteral("%1/transfer-%2.png").arg(output, name));
    }
    main.MainTabControl->setCurrentIndex(0);
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const bool everyWindow = argc == 4 && QByteArray(argv[3]) == "--every-window";
    if (argc != 3 && !everyWindow) {
        std::fprintf(stderr, "usage: screenshots OUTPUT_FOLDER REQUEST_FILE [--every-window]\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString requests = QString::fromLocal8Bit(argv[2]);
    QApplication::setApplicationName(QStringLiteral("Corvanel"));
    SetEventPump([] { QCoreApplication::processEvents(); });
    LoadProgramTranslations(QCoreApplication::applicationDirPath());
    bool ok = false;
    {
        // A first start: no settings, so the window opens at its first-start size.
        QTemporaryDir settings;
        TMainForm main(settings.filePath(QStringLiteral("Corvanel.ini")));
        THelpForm help;
        main.AttachHelpForm(help);
        TRequestForm form(&main);
        main.AttachRequestForm(form);
        main.show();
        Settle();
        ok = MainWindowAfterRequestAll(main, requests, output + "/main-window.png") &&
             Editor(main, output + "/request-editor.png") &&
             ScanReport(main, output + "/scan-report.png") &&
             TrendWindow(main, output + "/trend.png") &&
             WatchWindows(main, output + "/watch-windows.png") &&
             MonitorWindow(main, output + "/monitor-window.png") &&
             CheckWindows(main, requests, output) &&
             MapValues(main, requests, output + "/map-values.png") &&
             (!everyWindow || EveryWindow(main, output));
        main.close();
    }
    return ok ? 0 : 1;
}
