#pragma once

#include "results/log_window_form.h"
#include "results/tracker.h"

// `TTrackerForm`: the tracker's log of changed values, a tool window on top of the others.
class TTrackerForm : public TLogWindow {
public:
    explicit TTrackerForm(TTracker& tracker, QWidget* parent = nullptr);

    TLogMemo* TrackerMemo = nullptr;
};
