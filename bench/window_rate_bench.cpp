// The main window while "Request all" loops at poll interval 0 against the demo device, with
// the Debug, tracker and statistics windows open: runs per second, the share of one core the
// process used, how often the result grid refreshed and repainted, and the resident memory.
//   CORVANEL_DEMO_PORT=PORT QT_QPA_PLATFORM=offscreen window_rate_bench [SECONDS]
// or, over a request file of its own, one after another or with every device side by side:
//   QT_QPA_PLATFORM=offscreen window_rate_bench SECONDS FILE.Req [side-by-side]
#include "app/main_form.h"
#include "platform/event_pump.h"
#include "requests/function_codes.h"
#include "requests/request_form.h"
#include "results/result_grid_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <sys/resource.h>

namespace {

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Lets the window work until `done` holds, for at most `limitMs`.
bool RunUntil(const std::function<bool()>& done, int limitMs) {
    const QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TRequestRecord DemoRequest(quint16 port, int function, int address, int length) {
    TRequestRecord record;
    record.SetString(RequestField::IP, QStringLiteral("127.0.0.1"));
    record.SetInteger(RequestField::PORT, port);
    record.SetInteger(RequestField::SLAVE, 1);
    record.SetString(RequestField::FUNCTION, RequestFunctionText(function));
    record.SetInteger(RequestField::ADDRESS, address);
    record.SetInteger(RequestField::LENGTH, length);
    record.SetString(RequestField::NAME_RESULT, QString());
    record.SetBoolean(RequestField::SWAP, false);
    return record;
}

// Four reads of the demo device.
QList<TRequestRecord> DemoRequests(quint16 port) {
    return {DemoRequest(port, mbfcReadNHoldingRegister, 0, 10),
            DemoRequest(port, mbfcReadCoilStatus, 0, 16),
            DemoRequest(port, mbfcReadNInputRegister, 100, 20),
            DemoRequest(port, mbfcReadNHoldingRegister, 100, 125)};
}

// The request list of a file, as "Open" reads it.
QList<TRequestRecord> LoadedRecords(const QString& path) {
    TRequestTable table;
    table.LoadFromFile(path);
    QList<TRequestRecord> records;
    for (int index = 0; index < table.RecordCount(); ++index)
        records << table.RecordAt(index);
    return records;
}

double MaxResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const char* portText = std::getenv("CORVANEL_DEMO_PORT");
    const int port = portText ? std::atoi(portText) : 0;
    const QString listFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool sideBySide = argc > 3 && std::string_view(argv[3]) == "side-by-side";
    if (listFile.isEmpty() && (port <= 0 || port > 65535)) {
        std::fprintf(stderr, "window_rate_bench: set CORVANEL_DEMO_PORT to the demo device's\n");
        return 2;
    }
    const double seconds = argc > 1 ? std::clamp(std::atof(argv[1]), 0.5, 60.0) : 3.0;
    SetEventPump([] { QCoreApplication::processEvents(); });
    QTemporaryDir settings;
    int runs = 0;
    int refreshes = 0;
    PaintCounter paints;
    {
        TMainForm main(settings.filePath(QStringLiteral("Corvanel.ini")));
        auto* form = new TRequestForm(&main); // owned by the window, as in the program
        main.AttachRequestForm(*form);
        main.show();
        TSession& session = main.Session();
        session.TcpPollInterval.SetMs(0);
        session.TcpTimeoutSettings.SetPollSideBySide(sideBySide);
        const auto demoPort = static_cast<quint16>(port);
        const QList<TRequestRecord> records =
            listFile.isEmpty() ? DemoRequests(demoPort) : LoadedRecords(listFile);
        for (const TRequestRecord& record : records) {
            session.Database.Append();
            session.Database.Edited() = record;
            session.Database.Post();
        }
        main.DebugCB->setChecked(true);
        main.TrackerCB->setChecked(true);
        main.StatisticsCB->setChecked(true);
        main.LoopCB->setChecked(true);
        RunUntil([] { return false; }, 200);

        TRequestStatistics& statistics = session.Watch.Statistics;
        statistics.changed = [&runs, shown = statistics.changed] {
            ++runs;
            shown();
        };
        QAbstractItemModel* grid = main.ResultRegisterSGrid->model();
        const auto refreshed = [&refreshes] { ++refreshes; };
        QObject::connect(grid, &QAbstractItemModel::dataChanged, refreshed);
        QObject::connect(grid, &QAbstractItemModel::modelReset, refreshed);
        main.ResultRegisterSGrid->viewport()->installEventFilter(&paints);

        const double cpuBefore = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        main.RequestAllBtn->click();
        RunUntil([] { return false; }, static_cast<int>(seconds * 1000));
        main.RequestAllBtn->click();
        const bool stopped = RunUntil([&session] { return !session.Cycle().CycleBusy; }, 10000);
        const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
        const double cpu = CpuSeconds() - cpuBefore;
        if (!stopped || runs == 0) {
            std::fprintf(stderr, "window_rate_bench: the loop %s\n",
                         stopped ? "made no run" : "did not stop");
            return 1;
        }
        const QString label = listFile.isEmpty() ? QStringLiteral("window loop at interval 0")
                              : sideBySide       ? QStringLiteral("window, devices side by side")
                                                 : QStringLiteral("window, devices in turn");
        std::printf("%-36s %10.0f runs/s, %3.0f%% of a core, %.1f MiB resident at most\n",
                    label.toUtf8().constData(), static_cast<double>(runs) / elapsed,
                    100.0 * cpu / elapsed, MaxResidentMiB());
        std::printf("%-36s %10.1f refreshes/s, %.1f repaints/s\n", "window result grid",
                    static_cast<double>(refreshes) / elapsed,
                    static_cast<double>(paints.paints) / elapsed);
        main.ResultRegisterSGrid->viewport()->removeEventFilter(&paints);
    }
    return 0;
}
