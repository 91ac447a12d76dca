#pragma once

#include "results/line_log.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

inline constexpr int kTrackerLogLines = 30001;

// The request whose answer is tracked, as its change lines name it: its `NAME` and the label
// of value i that the result table shows (%MW100, or 101 or 40101 as the user chose).
struct TrackedRequest {
    QString name;
    std::function<QString(int valueIndex)> addressLabel;
};

// Remembers when each value of an answer last changed, and logs every change.
class TTracker {
public:
    explicit TTracker(QLocale locale = QLocale::system(),
                      TLineLog::Clock clock = &QDateTime::currentDateTime);

    // The tracker window's log; its view sets whether the window is shown.
    TLineLog& Log() { return log_; }
    const TLineLog& Log() const { return log_; }

    // The new `LAST_CHANGE` for the answer `newData` that follows `oldData`: a value keeps
    // its stamp from `oldStamps` while its text stays the same, and gets the stamp of `now`
    // when it changed or had no stamp; only a value whose text changed is logged. The walk
    // ends at the end of the old answer. Only whole stamps are kept that fit the width of
    // `LAST_CHANGE`.
    QString TrackChanges(const QString& newData, const QString& oldData, const QString& oldStamps,
                         const QDateTime& now, const TrackedRequest& request);

    // Appends the local date and time, " / " and `text`; nothing for an empty text or while
    // the window is hidden.
    void LogTrackerLine(const QString& text);

private:
    QString ChangeText(const TrackedRequest& request, int index, const QString& newValue,
                       const QString& oldValue) const;

    QLocale locale_;
    TLineLog log_;
};
