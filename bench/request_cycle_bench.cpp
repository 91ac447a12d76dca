#include "app/session.h"
#include "execution/request_cycle.h"
#include "requests/function_codes.h"
#include "tests/fixtures/cycle_fakes.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

// The cycle's own work per tick: everything but the 100 ms wait and the exchange, which this
// executor answers at once with 125 registers that change on every run.
class InstantExecutor : public RequestExecutor {
public:
    ExecutorResult Execute(const Request& request) override {
        QStringList values;
        for (int i = 0; i < request.length; ++i)
            values << QString::number((i * 257 + run_) % 65536);
        ++run_;
        ExecutorResult result;
        result.outcome = Outcome::Success;
        result.end = RunEnd::Success;
        result.outcomeText = QStringLiteral("Ok");
        result.answer = values.join(u'|');
        result.reply.sent = {0x00, 0x01, 0x00, 0x00, 0x00, 0x06};
        result.reply.received = {0x00, 0x01, 0x00, 0x00};
        return result;
    }

private:
    int run_ = 0;
};

void BM_CycleTick125Registers(benchmark::State& state) {
    fixtures::RecordingCycleView view;
    view.loop = true;
    bool armed = false;
    InstantExecutor executor;
    TransportSetup noTransports;
    noTransports.tcp = false;
    TSession session(std::move(noTransports));
    TRequestRecord record;
    record.SetString(RequestField::FUNCTION, RequestFunctionText(mbfcReadNHoldingRegister));
    record.SetInteger(RequestField::LENGTH, 125);
    session.Database.Assign({record});
    session.StartCycle(view, {}, [&armed](std::function<void()>) {
        return std::make_unique<fixtures::ManualTimer>(armed);
    });
    TRequestCycle& cycle = session.Cycle();
    cycle.SetExecutor(TransportKind::Tcp, &executor);
    cycle.RequestBtnClick();
    for (auto _ : state)
        cycle.RequestTimerTimer();
}
BENCHMARK(BM_CycleTick125Registers)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
