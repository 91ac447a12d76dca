#pragma once

#include "platform/outcome.h"

#include <QString>

// What a run hands to the executor of a transport: the fields of one request.
struct ExecutorRequest {
    int function = -1; // position of the function code, -1 when unknown
    QString ip;
    int port = 0;
    int slave = 0;
    int address = 0;
    int length = 0;
    float value = 0;
};

// One transport's executor: runs one request, then tells its outcome text and the frames of
// that exchange. RunRequest (request_run.h) is the one caller that asks for them, right after.
class RequestExecutor {
public:
    using Request = ExecutorRequest;

    virtual ~RequestExecutor() = default;
    // Fills `answer`; a failing connection or port may throw.
    virtual Outcome Execute(const Request& request, QString& answer) = 0;
    virtual QString OutcomeText() const = 0;
    virtual QString SentFrameText(bool hex) const = 0;
    virtual QString ReceivedFrameText(bool hex) const = 0;
};
