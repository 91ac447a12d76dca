#include "execution/response_time.h"

QString ResponseTimeText(std::chrono::milliseconds elapsed) {
    const long long ms = elapsed.count();
    return QStringLiteral("%1s %2ms").arg((ms / 1000) % 60).arg(ms % 1000);
}
