#include "results/trend_chart.h"

#include "platform/translation.h"
#include "requests/field_text.h"
#include "results/result_table.h"
#include "results/result_utils.h"
#include "results/run_recording.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>

namespace {

// A range shorter than this would make the time axis unreadable (one point, or none paused).
constexpr double kLeastTimeSpanMs = 1000;
constexpr double kValueMargin = 0.05;
constexpr double kLeastFilledShare = 0.5;
constexpr double kFollowingSteps = 16;

struct ColumnName {
    PlotFormat::Column column;
    LaterText title;    // the result table's header text, translated where shown
    const char* option; // corvanel-cli's name
};

constexpr std::array kColumnNames{
    ColumnName{PlotFormat::Column::Word, TranslateLater("Word"), "word"},
    ColumnName{PlotFormat::Column::Bit, TranslateLater("Bit"), "bit"},
    ColumnName{PlotFormat::Column::DWord, TranslateLater("DWord"), "dword"},
    ColumnName{PlotFormat::Column::Float, TranslateLater("Float"), "float"},
    ColumnName{PlotFormat::Column::Hex, TranslateLater("Hex"), "hex"},
    ColumnName{PlotFormat::Column::Binary, TranslateLater("Binary"), "binary"},
};

int RegistersOf(PlotFormat format) {
    switch (format.column) {
    case PlotFormat::Column::DWord:
    case PlotFormat::Column::Float:
        return 2;
    case PlotFormat::Column::Format:
        return RegisterCount(format.format);
    default:
        return 1;
    }
}

bool Plottable(ValueFormat format) {
    return format.kind != ValueKind::Ascii;
}

// The registers as the table's fixed columns read them.
std::optional<double> FixedColumnValue(PlotFormat::Column column,
                                       std::span<const std::uint16_t> registers) {
    const auto word = [&](std::size_t i) { return registers[i]; };
    switch (column) {
    case PlotFormat::Column::Word:
    case PlotFormat::Column::Bit:
        return static_cast<std::int16_t>(word(0));
    case PlotFormat::Column::Hex:
    case PlotFormat::Column::Binary:
        return word(0);
    case PlotFormat::Column::DWord:
    case PlotFormat::Column::Float: {
        // The first register is the low word.
        const auto bits = static_cast<std::uint32_t>(word(1)) << 16 | word(0);
        if (column == PlotFormat::Column::DWord)
            return static_cast<std::int32_t>(bits);
        return std::bit_cast<float>(bits);
    }
    case PlotFormat::Column::Format:
        break;
    }
    return std::nullopt;
}

QString FormatTitle(PlotFormat format) {
    if (format.column == PlotFormat::Column::Format)
        return ValueFormatName(format.format);
    if (format.column == PlotFormat::Column::Word || format.column == PlotFormat::Column::Bit)
        return {};
    for (const ColumnName& name : kColumnNames) {
        if (name.column == format.column)
            return Translate(name.title);
    }
    return {};
}

bool SinglePrecision(PlotFormat format) {
    return format.column == PlotFormat::Column::Float ||
           (format.column == PlotFormat::Column::Format &&
            format.format.kind == ValueKind::Float32);
}

// The shortest text that reads back as the same number.
QString ValueText(double value, bool single) {
    std::array<char, 32> text{};
    const std::to_chars_result end =
        single ? std::to_chars(text.data(), text.data() + text.size(), static_cast<float>(value))
               : std::to_chars(text.data(), text.data() + text.size(), value);
    return QString::fromLatin1(text.data(), end.ptr - text.data());
}

// Appends `point`; a point between two of the same value is left out: the line is the same.
void Keep(QList<QPointF>& shown, const QPointF& point) {
    const qsizetype count = shown.size();
    if (count >= 2 && shown[count - 1].y() == point.y() && shown[count - 2].y() == point.y())
        shown[count - 1] = point;
    else
        shown.append(point);
}

qint64 ColumnIndex(double x, double width) {
    return static_cast<qint64>(std::floor(x / width));
}

void AddToColumns(TrendColumns& shown, const QPointF& point) {
    const qint64 index = ColumnIndex(point.x(), shown.width);
    if (shown.columns.empty() || shown.columns.back().index != index) {
        shown.columns.push_back({index, point, point});
        return;
    }
    TrendColumns::Column& column = shown.columns.back();
    if (point.y() < column.low.y())
        column.low = point;
    if (point.y() > column.high.y())
        column.high = point;
}

// The oldest column lost points to the cap: read again what is left of it.
void RereadOldestColumn(const TrendSeries& series) {
    TrendColumns& shown = series.shown;
    const qint64 oldest = ColumnIndex(series.points.front().x(), shown.width);
    while (!shown.columns.empty() && shown.columns.front().index < oldest)
        shown.columns.pop_front();
    if (shown.columns.empty() || shown.columns.front().index != oldest)
        return;
    const double start = series.points.front().x();
    if (shown.columns.front().low.x() >= start && shown.columns.front().high.x() >= start)
        return; // its extremes are still there
    TrendColumns::Column column{oldest, series.points.front(), series.points.front()};
    for (auto point = series.points.begin();
         point != series.points.end() && ColumnIndex(point->x(), shown.width) == oldest; ++point) {
        if (point->y() < column.low.y())
            column.low = *point;
        if (point->y() > column.high.y())
            column.high = *point;
    }
    shown.columns.front() = column;
}

void UpdateColumns(const TrendSeries& series, double width) {
    TrendColumns& shown = series.shown;
    if (shown.width != width || shown.read < series.dropped)
        shown = {width, {}, series.dropped};
    if (!series.points.empty())
        RereadOldestColumn(series);
    const auto total = series.dropped + static_cast<qint64>(series.points.size());
    for (; shown.read < total; ++shown.read)
        AddToColumns(shown, series.points[static_cast<std::size_t>(shown.read - series.dropped)]);
}

// The lowest and highest points of the columns `first` to `last` and of one column on each side.
QList<QPointF> ColumnPoints(const TrendSeries& series, qint64 first, qint64 last) {
    const std::deque<TrendColumns::Column>& columns = series.shown.columns;
    const auto before = [](const TrendColumns::Column& column, qint64 index) {
        return column.index < index;
    };
    auto begin = std::lower_bound(columns.begin(), columns.end(), first, before);
    auto end = std::lower_bound(begin, columns.end(), last + 1, before);
    if (begin != columns.begin())
        --begin;
    if (end != columns.end())
        ++end;
    QList<QPointF> shown;
    shown.reserve(2 * (end - begin) + 1);
    for (auto column = begin; column != end; ++column) {
        const bool lowFirst = column->low.x() <= column->high.x();
        Keep(shown, lowFirst ? column->low : column->high);
        if (column->low != column->high)
            Keep(shown, lowFirst ? column->high : column->low);
    }
    // The line ends at the newest point, not at the extremes of its column.
    if (end == columns.end() && !shown.isEmpty() && shown.back() != series.points.back())
        Keep(shown, series.points.back());
    return shown;
}

// A followed range moves on in steps of about a sixteenth of its width (a power of two
// milliseconds), its right edge ahead of the newest point: every move of the time axis lays
// every line out again, so it should not move at every run. Without `keepWidth` the left edge
// steps too and stays at or before the range's start.
std::pair<double, double> FollowingStep(std::pair<double, double> range, bool keepWidth) {
    const double width = range.second - range.first;
    if (!(width > 0))
        return range;
    const double step = std::exp2(std::floor(std::log2(width / kFollowingSteps)));
    const double right = std::ceil(range.second / step) * step;
    const double left =
        keepWidth ? right - width : right - std::ceil((right - range.first) / step) * step;
    return {left, right};
}

bool Before(const QPointF& point, double x) {
    return point.x() < x;
}

bool After(double x, const QPointF& point) {
    return x < point.x();
}

} // namespace

PlotFormat ColumnPlotFormat(const TResultTable& table, int column) {
    const QString header = table.Cell(0, column);
    for (const ColumnName& name : kColumnNames) {
        if (header == Translate(name.title))
            return {name.column, {}};
    }
    if (const std::optional<ValueFormat> format = ParseValueFormat(header);
        format && Plottable(*format))
        return {PlotFormat::Column::Format, *format};
    const bool coils = table.Cell(0, 1) == Translate("Bit");
    return {coils ? PlotFormat::Column::Bit : PlotFormat::Column::Word, {}};
}

std::optional<PlotFormat> ParsePlotFormat(QStringView name) {
    for (const ColumnName& column : kColumnNames) {
        if (name.compare(QLatin1String(column.option), Qt::CaseInsensitive) == 0)
            return PlotFormat{column.column, {}};
    }
    const std::optional<ValueFormat> format = ParseValueFormat(name);
    if (!format || !Plottable(*format))
        return std::nullopt;
    return PlotFormat{PlotFormat::Column::Format, *format};
}

std::optional<double> PlotValue(PlotFormat format, const QStringList& entries, int row, bool swap) {
    const int count = RegistersOf(format);
    if (row < 0 || row + count > entries.size())
        return std::nullopt;
    std::array<std::uint16_t, 4> registers{};
    for (int i = 0; i < count; ++i) {
        const std::optional<int> entry = ReadIntegerField(entries[row + i]);
        if (!entry)
            return std::nullopt;
        // Both "65535" and "-1" are the word 0xFFFF; SWAP reads every column alike.
        const auto word = static_cast<std::uint16_t>(*entry);
        registers[static_cast<std::size_t>(i)] = swap ? SwapWordBytes(word) : word;
    }
    const std::span<const std::uint16_t> words(registers.data(), static_cast<std::size_t>(count));
    const std::optional<double> value = format.column == PlotFormat::Column::Format
                                            ? NumericValue(format.format, words)
                                            : FixedColumnValue(format.column, words);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

QString PlotRowName(const TRequestRecord& record, int row, PlotFormat format,
                    AddressNotation notation) {
    QStringList names;
    SplitText(record.AsString(RequestField::NAME_RESULT), names, true);
    QString name = names.value(row).trimmed();
    if (name.isEmpty()) {
        QString address = ValueAddressLabel(record, row, notation);
        if (address.isEmpty())
            address = u'#' + QString::number(row);
        const QString request = record.AsString(RequestField::NAME).trimmed();
        name = request.isEmpty() ? address : request + u' ' + address;
    }
    const QString title = FormatTitle(format);
    return title.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, title);
}

int TTrendChart::Plot(const TRequestRecord& record, TRequestTable::RecordKey key, int row,
                      PlotFormat format) {
    for (std::size_t i = 0; i < series_.size(); ++i) {
        const TrendSeries& line = series_[i];
        if (line.key == key && line.row == row && line.format == format)
            return static_cast<int>(i);
    }
    TrendSeries line;
    line.key = key;
    line.row = row;
    line.format = format;
    line.name = PlotRowName(record, row, format, notation_);
    series_.push_back(std::move(line));
    RowsChanged();
    return SeriesCount() - 1;
}

void TTrendChart::Clear() {
    series_.clear();
    RowsChanged();
}

void TTrendChart::FollowTable(const TRequestTable& table) {
    const auto removed = std::erase_if(
        series_, [&table](const TrendSeries& line) { return table.IndexOfKey(line.key) < 0; });
    bool renamed = false;
    for (TrendSeries& line : series_) {
        QString name = PlotRowName(*table.RecordOfKey(line.key), line.row, line.format, notation_);
        if (name != line.name) {
            line.name = std::move(name);
            renamed = true;
        }
    }
    if (removed > 0 || renamed)
        RowsChanged();
}

void TTrendChart::SetAddressNotation(AddressNotation notation, const TRequestTable& table) {
    notation_ = notation;
    FollowTable(table);
}

void TTrendChart::RunEnded(TRequestTable::RecordKey key, const TRequestRecord& asked,
                           const RequestRunResult& run, const QDateTime& at) {
    const auto plotted = [key](const TrendSeries& line) { return line.key == key; };
    if (run.outcome != Outcome::Success || std::none_of(series_.begin(), series_.end(), plotted))
        return;
    QStringList entries;
    SplitText(run.answer, entries, true);
    const bool swap = asked.AsBoolean(RequestField::SWAP);
    const auto x = static_cast<double>(at.toMSecsSinceEpoch());
    bool added = false;
    for (TrendSeries& line : series_) {
        if (line.key != key)
            continue;
        if (const std::optional<double> value = PlotValue(line.format, entries, line.row, swap)) {
            Append(line, {x, *value});
            added = true;
        }
    }
    if (added)
        Changed();
}

void TTrendChart::Append(TrendSeries& series, QPointF point) {
    // A wall clock set back must not put a line out of time order, which every search of its
    // points relies on: the line holds at its newest time until the clock has caught up.
    if (!series.points.empty())
        point.setX(std::max(point.x(), series.points.back().x()));
    if (series.points.size() >= static_cast<std::size_t>(kMaxPoints)) {
        series.points.pop_front();
        ++series.dropped;
    }
    series.points.push_back(point);
}

std::optional<std::pair<double, double>> TTrendChart::TimeSpan() const {
    std::optional<std::pair<double, double>> span;
    for (const TrendSeries& line : series_) {
        if (line.points.empty())
            continue;
        const double first = line.points.front().x();
        const double last = line.points.back().x();
        span = span ? std::pair{std::min(span->first, first), std::max(span->second, last)}
                    : std::pair{first, last};
    }
    return span;
}

double TTrendChart::ColumnWidth(double from, double to, int columns) {
    if (!(to > from))
        return 1;
    return std::exp2(std::ceil(std::log2((to - from) / std::max(columns, 1))));
}

QList<QPointF> TTrendChart::ShownPoints(int index, double from, double to, int columns) const {
    return ShownPointsInColumns(index, from, to, ColumnWidth(from, to, columns));
}

QList<QPointF> TTrendChart::ShownPointsInColumns(int index, double from, double to,
                                                 double width) const {
    const TrendSeries& series = Series(index);
    const std::deque<QPointF>& points = series.points;
    auto first = std::lower_bound(points.begin(), points.end(), from, Before);
    auto last = std::upper_bound(first, points.end(), to, After);
    if (first != points.begin())
        --first;
    if (last != points.end())
        ++last;
    if (!(to > from) || last - first <= 2 * ((to - from) / width + 1))
        return QList<QPointF>(first, last);
    UpdateColumns(series, width);
    return ColumnPoints(series, ColumnIndex(from, width), ColumnIndex(to, width));
}

QByteArray TTrendChart::CsvText() const {
    QStringList header{QStringLiteral("Time")};
    for (const TrendSeries& line : series_)
        header << InertText(line.name);
    QByteArray csv = (CsvLine(header) + u'\n').toUtf8();
    // The lines are merged on their times, oldest first; a line without a point at a time
    // leaves its field empty.
    std::vector<std::size_t> next(series_.size(), 0);
    constexpr double kNone = std::numeric_limits<double>::infinity();
    for (;;) {
        double time = kNone;
        for (std::size_t i = 0; i < series_.size(); ++i) {
            if (next[i] < series_[i].points.size())
                time = std::min(time, series_[i].points[next[i]].x());
        }
        if (time == kNone)
            break;
        QStringList fields{IsoTimeText(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(time)))};
        for (std::size_t i = 0; i < series_.size(); ++i) {
            const std::deque<QPointF>& points = series_[i].points;
            if (next[i] < points.size() && points[next[i]].x() == time)
                fields << ValueText(points[next[i]++].y(), SinglePrecision(series_[i].format));
            else
                fields << QString();
        }
        csv += (CsvLine(fields) + u'\n').toUtf8();
    }
    return csv;
}

void TTrendChart::Changed() const {
    if (changed)
        changed();
}

void TTrendChart::RowsChanged() {
    ++rowsRevision_;
    Changed();
}

std::pair<double, double> TrendViewport::TimeRange(std::pair<double, double> data) const {
    std::pair<double, double> range;
    if (time && !follow) {
        range = *time;
    } else if (pausedRange && !time) {
        range = *pausedRange;
    } else {
        const double newest = pausedAt ? std::min(data.second, *pausedAt) : data.second;
        range = time ? std::pair{newest - (time->second - time->first), newest}
                     : std::pair{data.first, newest};
        if (!pausedAt)
            range = FollowingStep(range, time.has_value());
    }
    if (range.second - range.first < kLeastTimeSpanMs) {
        const double middle = (range.first + range.second) / 2;
        range = {middle - kLeastTimeSpanMs / 2, middle + kLeastTimeSpanMs / 2};
    }
    return range;
}

QString TimeAxisFormat(double spanMs, int ticks) {
    constexpr double kSecondMs = 1000;
    constexpr double kHalfDayMs = 12 * 3600 * kSecondMs;
    const double spacing = spanMs / std::max(ticks - 1, 1);
    if (spacing < kSecondMs)
        return QStringLiteral("HH:mm:ss.zzz");
    if (spacing >= kHalfDayMs)
        return QStringLiteral("dd MMM HH:mm");
    return QStringLiteral("HH:mm:ss");
}

std::pair<double, double> ValueAxisRange(double low, double high,
                                         std::optional<std::pair<double, double>> shown) {
    if (shown && low >= shown->first && high <= shown->second &&
        high - low >= (shown->second - shown->first) * kLeastFilledShare)
        return *shown;
    if (!(high > low))
        return {low - 1, high + 1};
    const double margin = (high - low) * kValueMargin;
    return {low - margin, high + margin};
}
