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
    Outcome Execute(const Request& request, QString& answer) override {
        QStringList values;
        for (int i = 0; i < request.length; ++i)
            values << QString::number((i * 257 + run_) % 65536);
        ++run_;
        answer = values.join(u'|');
        return Outcome::Success;
    }
    QString OutcomeText() const override { return QStringLiteral("Ok"); }
    QString SentFrameText(bool) const override { return QStringLiteral("00-01-00-00-00-06"); }
    QString ReceivedFrameText(bool) const override { return QStringLiteral("00-01-00-00"); }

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
