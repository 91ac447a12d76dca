#pragma once

#include "execution/request_cycle.h"
#include "results/frame_log.h"
#include "results/result_table.h"
#include "results/tracker.h"

// The cycle's hooks into the result table, the change tracker and the frame log, as both the
// window and the command line run it.
RequestCycleHooks MakeCycleHooks(TResultTable& results, TTracker& tracker, TFrameLog& frames);
