#include "execution/cycle_hooks.h"

#include <QDateTime>

RequestCycleHooks MakeCycleHooks(TResultTable& results, TTracker& tracker, TFrameLog& frames) {
    RequestCycleHooks hooks;
    hooks.trackChanges = [&tracker](const TRequestRecord& record, const QString& newData,
                                    const QString& oldData, const QString& oldStamps) {
        // Change lines name the values as the result table shows them for the record that ran.
        const TrackedRequest request{record.AsString(RequestField::NAME), [&record](int index) {
                                         return ValueAddressLabel(record, index);
                                     }};
        return tracker.TrackChanges(newData, oldData, oldStamps, QDateTime::currentDateTime(),
                                    request);
    };
    hooks.refreshResultTable = [&results] { results.RefreshResultTable(); };
    hooks.logSentFrame = [&frames](const QString& text) { frames.LogSentFrame(text); };
    hooks.logReceivedFrame = [&frames](const QString& text) { frames.LogReceivedFrame(text); };
    return hooks;
}
