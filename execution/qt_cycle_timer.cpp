#include "execution/qt_cycle_timer.h"

QtCycleTimer::QtCycleTimer(std::function<void()> tick) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
}

std::unique_ptr<CycleTimer> MakeQtCycleTimer(std::function<void()> tick) {
    return std::make_unique<QtCycleTimer>(std::move(tick));
}
