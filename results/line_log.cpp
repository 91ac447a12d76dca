#include "results/line_log.h"

#include <utility>

TLineLog::TLineLog(int maxLines, QLocale locale, Clock clock)
    : maxLines_(static_cast<std::size_t>(maxLines)), format_(std::move(locale)),
      clock_(std::move(clock)) {}

void TLineLog::AppendStampedAt(const QDateTime& moment, const QString& tag, const QString& text) {
    if (!shown_)
        return;
    if (lines_.size() >= maxLines_) {
        lines_.pop_front();
        if (view_)
            view_->RemoveFirstLine();
    }
    lines_.push_back(tag + MomentText(moment) + QStringLiteral(" / ") + text);
    if (view_)
        view_->AppendLine(lines_.back());
}

void TLineLog::Clear() {
    lines_.clear();
    if (view_)
        view_->ClearLines();
}

const QString& TLineLog::MomentText(const QDateTime& moment) {
    const QTime time = moment.time();
    const LocalDateTime second{moment.date(), QTime(time.hour(), time.minute(), time.second())};
    if (second != lastSecond_) {
        lastSecond_ = second;
        lastSecondText_ = format_.Text(second);
    }
    return lastSecondText_;
}
