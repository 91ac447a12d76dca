#include "requests/request_table.h"
#include "results/result_table.h"
#include "results/tracker.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

const QDateTime kNow(QDate(2024, 5, 6), QTime(13, 2, 3, 457));

// A record as a looping cycle leaves it: every value stamped and named.
TRequestRecord Answered(const char* function, int length, int modulus) {
    QStringList values;
    QStringList names;
    for (int i = 0; i < length; ++i) {
        values << QString::number(i * 257 % modulus);
        names << QStringLiteral("value %1").arg(i);
    }
    const QLocale locale = QLocale::system();
    QStringList stamps(length, DateTimeNumberText(kNow, locale));
    TRequestRecord record;
    record.SetString(RequestField::FUNCTION, function);
    record.SetInteger(RequestField::ADDRESS, 100);
    record.SetInteger(RequestField::LENGTH, length);
    record.SetInteger(RequestField::RESULT, 1);
    record.SetString(RequestField::DATA, values.join(u'|'));
    record.SetString(RequestField::NAME_RESULT, names.join(u'|'));
    record.SetString(RequestField::LAST_CHANGE, stamps.join(u'|'));
    return record;
}

void Refresh(benchmark::State& state, const TRequestRecord& record) {
    TRequestTable table;
    table.Assign({record});
    TResultTable results(table);
    for (auto _ : state) {
        results.RefreshResultTable();
        benchmark::DoNotOptimize(results.Cell(1, 1));
    }
}

void BM_RefreshResultTable125Registers(benchmark::State& state) {
    Refresh(state, Answered("ReadNHoldingRegister", 125, 65536));
}
BENCHMARK(BM_RefreshResultTable125Registers)->Unit(benchmark::kMicrosecond);

void BM_RefreshResultTable250Coils(benchmark::State& state) {
    Refresh(state, Answered("ReadCoilStatus", 250, 2));
}
BENCHMARK(BM_RefreshResultTable250Coils)->Unit(benchmark::kMicrosecond);

// Half of 250 values change, with the tracker window shown so that each change is logged.
void BM_TrackChanges250Values(benchmark::State& state) {
    QStringList oldValues;
    QStringList newValues;
    for (int i = 0; i < 250; ++i) {
        oldValues << QString::number(i);
        newValues << QString::number(i % 2 == 0 ? i : i + 1);
    }
    const QString oldData = oldValues.join(u'|');
    const QString newData = newValues.join(u'|');
    TTracker tracker;
    tracker.Log().SetShown(true);
    const TrackedRequest request{"bench", [](int i) { return QStringLiteral("%MW%1").arg(i); }};
    const QString oldStamps = tracker.TrackChanges(oldData, oldData, QString(), kNow, request);
    for (auto _ : state)
        benchmark::DoNotOptimize(tracker.TrackChanges(newData, oldData, oldStamps, kNow, request));
}
BENCHMARK(BM_TrackChanges250Values)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
