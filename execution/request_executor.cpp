#include "execution/request_executor.h"

RunEnd RunEndOf(ReplyStatus status) {
    switch (status) {
    case ReplyStatus::Ok:
        return RunEnd::Success;
    case ReplyStatus::Exception:
        return RunEnd::Exception;
    case ReplyStatus::NoAnswer:
        return RunEnd::NoAnswer;
    case ReplyStatus::NotConnected:
    case ReplyStatus::LinkFailed:
        return RunEnd::ConnectionFailure;
    case ReplyStatus::WrongAnswer:
    case ReplyStatus::Refused:
        return RunEnd::OtherError;
    }
    return RunEnd::OtherError;
}
