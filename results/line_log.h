#pragma once

#include "results/date_time_text.h"

#include <QDateTime>
#include <QString>
#include <deque>
#include <functional>

// What a log window shows: its lines, changed one at a time.
class TLineLogView {
public:
    virtual ~TLineLogView() = default;
    virtual void AppendLine(const QString& line) = 0;
    virtual void RemoveFirstLine() = 0;
    virtual void ClearLines() = 0;
};

// The lines of a log window, oldest first, at most `maxLines` of them. Lines are added only
// while the window is shown; the log is kept while it is hidden.
class TLineLog {
public:
    using Clock = std::function<QDateTime()>;

    TLineLog(int maxLines, QLocale locale, Clock clock);

    void SetView(TLineLogView* view) { view_ = view; }
    // Set by the window when it is shown or hidden.
    void SetShown(bool shown) { shown_ = shown; }
    bool Shown() const { return shown_; }

    // Appends `tag`, the local date and time, " / " and `text`; nothing while hidden.
    void AppendStamped(const QString& tag, const QString& text) {
        if (shown_)
            AppendStampedAt(clock_(), tag, text);
    }
    // The same with the time of logging known already.
    void AppendStampedAt(const QDateTime& moment, const QString& tag, const QString& text);
    void Clear();
    const std::deque<QString>& Lines() const { return lines_; }

private:
    const QString& MomentText(const QDateTime& moment);

    std::size_t maxLines_;
    TLocalDateTimeFormat format_;
    Clock clock_;
    TLineLogView* view_ = nullptr;
    bool shown_ = false;
    std::deque<QString> lines_;
    // Lines of one run share their second: it is written once.
    LocalDateTime lastSecond_;
    QString lastSecondText_;
};
