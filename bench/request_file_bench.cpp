#include "requests/request_file.h"
#include "requests/request_table.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QList<TRequestRecord> TenThousandRecords() {
    QList<TRequestRecord> records;
    for (int i = 0; i < 10000; ++i) {
        TRequestRecord record;
        record.SetDateTime(RequestField::ID, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        record.SetString(RequestField::IP, "192.168.0.10");
        record.SetInteger(RequestField::PORT, 502);
        record.SetInteger(RequestField::SLAVE, 1 + i % 247);
        record.SetString(RequestField::FUNCTION, "ReadNHoldingRegister");
        record.SetInteger(RequestField::ADDRESS, i);
        record.SetInteger(RequestField::LENGTH, 10);
        record.SetFloat(RequestField::VALUE, 0);
        record.SetInteger(RequestField::RESULT, 1);
        record.SetString(RequestField::RESULT_MSG, "Ok");
        record.SetString(RequestField::DATA, "1|2|3|4|5|6|7|8|9|10");
        record.SetString(RequestField::NAME, QStringLiteral("request %1").arg(i));
        record.SetString(RequestField::NAME_RESULT, "a|b|c");
        record.SetString(RequestField::LAST_CHANGE, "2024-05-06 07:08:09|2024-05-06 07:08:09");
        record.SetBoolean(RequestField::SWAP, i % 2 == 0);
        record.SetString(RequestField::RESPONSE_TIME, "0s 12ms");
        records.append(record);
    }
    return records;
}

void BM_SaveTenThousand(benchmark::State& state) {
    QTemporaryDir dir;
    const auto records = TenThousandRecords();
    for (auto _ : state)
        WriteRequestFile(dir.filePath("bench.Req"), records);
}
BENCHMARK(BM_SaveTenThousand)->Unit(benchmark::kMillisecond);

void BM_LoadTenThousand(benchmark::State& state) {
    QTemporaryDir dir;
    WriteRequestFile(dir.filePath("bench.Req"), TenThousandRecords());
    TRequestTable table;
    for (auto _ : state) {
        table.LoadFromFile(dir.filePath("bench.Req"));
        benchmark::DoNotOptimize(table.RecordCount());
    }
}
BENCHMARK(BM_LoadTenThousand)->Unit(benchmark::kMillisecond);

void BM_ReadEveryField(benchmark::State& state) {
    TRequestTable table;
    table.Assign(TenThousandRecords());
    for (auto _ : state) {
        for (const TRequestRecord& record : table.Records()) {
            for (int field = 0; field < kRequestFieldCount; ++field)
                benchmark::DoNotOptimize(record.AsString(static_cast<RequestField>(field)));
        }
    }
}
BENCHMARK(BM_ReadEveryField)->Unit(benchmark::kMillisecond);

void BM_ReadOneFieldOfCurrent(benchmark::State& state) {
    TRequestTable table;
    table.Assign(TenThousandRecords());
    for (auto _ : state)
        benchmark::DoNotOptimize(table.AsString(RequestField::DATA));
}
BENCHMARK(BM_ReadOneFieldOfCurrent);

} // namespace

BENCHMARK_MAIN();
