#pragma once

#include "execution/request_executor.h"
#include "execution/tcp_timeouts.h"

// The request cycle's view of the TCP executor: each run reads the two time-outs at that
// moment, as the setup dialog holds them.
class TcpRequestExecutor final : public RequestExecutor {
public:
    explicit TcpRequestExecutor(const TcpTimeouts& timeouts) : timeouts_(timeouts) {}

    Outcome Execute(const Request& request, QString& answer) override;
    QString OutcomeText() const override;
    QString SentFrameText(bool hex) const override;
    QString ReceivedFrameText(bool hex) const override;

private:
    const TcpTimeouts& timeouts_;
};
