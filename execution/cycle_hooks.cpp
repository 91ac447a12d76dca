#include "execution/cycle_hooks.h"

RequestCycleHooks MakeCycleHooks(TRequestTable& table, TResultTable& results, TTracker& tracker,
                                 TFrameLog& frames) {
    RequestCycleHooks hooks;
    hooks.trackChanges = [&table, &results, &tracker](const QString& newData,
                                                      const QString& oldData,
                                                      const QString& oldStamps) {
        // Change lines name the values as the result table shows them before this run.
        const TrackedRequest request{table.AsString(RequestField::NAME),
                                     [&results](int index) { return results.AddressLabel(index); }};
        return tracker.TrackChanges(newData, oldData, oldStamps, QDateTime::currentDateTime(),
                                    request);
    };
    hooks.refreshResultTable = [&results] { results.RefreshResultTable(); };
    hooks.logSentFrame = [&frames](const QString& text) { frames.LogSentFrame(text); };
    hooks.logReceivedFrame = [&frames](const QString& text) { frames.LogReceivedFrame(text); };
    return hooks;
}
