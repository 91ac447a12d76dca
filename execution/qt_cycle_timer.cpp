#include "execution/qt_cycle_timer.h"

QtCycleTimer::QtCycleTimer(std::function<void()> tick) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
}
