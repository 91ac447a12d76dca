#pragma once

#include "execution/request_executor.h"

// The request cycle's view of the serial executor: it runs on the program's one RTU master.
class SerialRequestExecutor final : public RequestExecutor {
public:
    Outcome Execute(const Request& request, QString& answer) override;
    QString OutcomeText() const override;
    QString SentFrameText(bool hex) const override;
    QString ReceivedFrameText(bool hex) const override;
};
