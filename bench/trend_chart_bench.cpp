// The trend window at its limit: eight lines of 100 000 points each. Times adding one run's
// points (eight, each pushing out the oldest) and one repaint of the window's chart, drawn
// into a picture as the screen would get it; the counters give the memory the points and the
// window take (growth of the resident size). Run offscreen by bench/run.

#include "requests/function_codes.h"
#include "results/trend_chart.h"
#include "results/trend_form.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kLines = 8;
constexpr int kAnswers = 64;
constexpr qint64 kRunMs = 100; // ten runs a second
constexpr QSize kPicture(1200, 700);

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

TRequestRecord EightRegisters() {
    TRequestRecord record;
    record.SetString(RequestField::FUNCTION, RequestFunctionText(mbfcReadNHoldingRegister));
    record.SetInteger(RequestField::LENGTH, kLines);
    return record;
}

// Eight slowly moving waves, as a device's measurements would be.
std::array<RequestRunResult, kAnswers> Answers() {
    std::array<RequestRunResult, kAnswers> answers;
    for (int run = 0; run < kAnswers; ++run) {
        QStringList values;
        for (int line = 0; line < kLines; ++line)
            values << QString::number(
                std::lround(1000 * line + 500 * std::sin((run + 3 * line) * 0.1)));
        answers[static_cast<std::size_t>(run)].outcome = Outcome::Success;
        answers[static_cast<std::size_t>(run)].answer = values.join(u'|');
    }
    return answers;
}

class FullTrend {
public:
    FullTrend() {
        const double before = ResidentMiB();
        for (int line = 0; line < kLines; ++line)
            chart.Plot(record, 1, line, *ParsePlotFormat(u"word"));
        for (int run = 0; run < TTrendChart::kMaxPoints; ++run)
            AddRun();
        pointsMiB = ResidentMiB() - before;
        form = std::make_unique<TTrendForm>(chart);
        form->show();
        form->ChartView->setFixedSize(kPicture);
        form->adjustSize();
        form->Redraw();
        QApplication::processEvents();
        windowMiB = ResidentMiB() - before - pointsMiB;
    }

    void AddRun() {
        const RequestRunResult& run = answers[static_cast<std::size_t>(runs % kAnswers)];
        chart.RunEnded(1, record, run, QDateTime::fromMSecsSinceEpoch(runs * kRunMs));
        ++runs;
    }

    TRequestRecord record = EightRegisters();
    std::array<RequestRunResult, kAnswers> answers = Answers();
    TTrendChart chart;
    std::unique_ptr<TTrendForm> form;
    qint64 runs = 0;
    double pointsMiB = 0;
    double windowMiB = 0;
};

FullTrend& Trend() {
    static FullTrend trend;
    return trend;
}

void Memory(benchmark::State& state) {
    FullTrend& trend = Trend();
    for (auto _ : state)
        benchmark::DoNotOptimize(trend.chart.SeriesCount());
    state.counters["points_MiB"] = trend.pointsMiB;
    state.counters["window_MiB"] = trend.windowMiB;
}

void AddOneRun(benchmark::State& state) {
    FullTrend& trend = Trend();
    for (auto _ : state)
        trend.AddRun();
}

void Repaint(benchmark::State& state) {
    FullTrend& trend = Trend();
    QImage picture(kPicture, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        trend.AddRun();
        trend.form->Redraw();
        QPainter painter(&picture);
        trend.form->ChartView->render(&painter);
    }
}

} // namespace

BENCHMARK(Memory)->Iterations(1);
BENCHMARK(AddOneRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(Repaint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
