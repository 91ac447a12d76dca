#include "execution/qt_cycle_timer.h"

QtCycleTimer::QtCycleTimer(std::function<void()> tick, int intervalMs) {
    timer_.setSingleShot(true);
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
}
