#pragma once

#include "execution/request_cycle.h"

// The window of the command line: it shows nothing, keeps "Loop" checked for more than one
// pass (each device makes that many when they run side by side) and stays on the chosen
// transport.
class CliCycleView : public RequestCycleView {
public:
    CliCycleView(int passes, TransportKind transport, int intervalMs)
        : passes_(passes), transport_(transport), intervalMs_(intervalMs) {}

    void SetRequestCaption(const QString&) override {}
    void SetRequestAllCaption(const QString&) override {}
    void SetRequestEnabled(bool) override {}
    void SetRequestAllEnabled(bool) override {}
    void SetCycleLockedControlsEnabled(bool) override {}
    void SetDebugCheckEnabled(bool) override {}
    void ShowStatus(const QString&) override {}
    bool LoopChecked() const override { return passes_ > 1; }
    int PassLimit() const override { return passes_; }
    bool HexChecked() const override { return true; }
    TransportKind ActiveTransport() const override { return transport_; }
    int PollIntervalMs() const override { return intervalMs_; }

private:
    int passes_;
    TransportKind transport_;
    int intervalMs_;
};
