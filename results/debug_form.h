#pragma once

#include "results/frame_log.h"
#include "results/log_window_form.h"

// `TDebugForm`: the frame log, the bytes sent and received per request, a tool window on top
// of the others.
class TDebugForm : public TLogWindow {
public:
    explicit TDebugForm(TFrameLog& frameLog, QWidget* parent = nullptr);

    TLogMemo* RequestMemo = nullptr;
    // Read by the frame log when it builds a frame text.
    QCheckBox* HexCB = nullptr;
};
