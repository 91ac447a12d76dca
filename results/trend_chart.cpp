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

struct ColumnName {
    PlotFormat::Column column;
    const char* title;  // the result table's header text, translated where shown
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
                                       std::span<const std::uint16_t> registers, bool swap) {
    const auto word = [&](std::size_t i) {
        return swap ? SwapWordBytes(registers[i]) : registers[i];
    };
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
        // Both "65535" and "-1" are the word 0xFFFF.
        registers[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(*entry);
    }
    const std::span<const std::uint16_t> words(registers.data(), static_cast<std::size_t>(count));
    const std::optional<double> value = format.column == PlotFormat::Column::Format
                                            ? NumericValue(format.format, words)
                                            : FixedColumnValue(format.column, words, swap);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

QString PlotRowName(const TRequestRecord& record, int row, PlotFormat format) {
    QStringList names;
    SplitText(record.AsString(RequestField::NAME_RESULT), names, true);
    QString name = names.value(row).trimmed();
    if (name.isEmpty()) {
        QString address = ValueAddressLabel(record, row);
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
    series_.push_back({key, row, format, PlotRowName(record, row, format), {}});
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
        QString name = PlotRowName(*table.RecordOfKey(line.key), line.row, line.format);
        if (name != line.name) {
            line.name = std::move(name);
            renamed = true;
        }
    }
    if (removed > 0 || renamed)
        RowsChanged();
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
    if (series.points.size() >= static_cast<std::size_t>(kMaxPoints))
        series.points.pop_front();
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

QList<QPointF> TTrendChart::ShownPoints(int index, double from, double to, int columns) const {
    const std::deque<QPointF>& points = Series(index).points;
    auto first = std::lower_bound(points.begin(), points.end(), from, Before);
    auto last = std::upper_bound(first, points.end(), to, After);
    if (first != points.begin())
        --first;
    if (last != points.end())
        ++last;
    columns = std::max(columns, 1);
    if (last - first <= 2 * columns || !(to > from)) {
        return QList<QPointF>(first, last);
    }
    QList<QPointF> shown;
    shown.reserve(2 * columns + 4);
    const double columnWidth = (to - from) / columns;
    for (auto point = first; point != last;) {
        const double column = std::floor((point->x() - from) / columnWidth);
        auto low = point;
        auto high = point;
        for (; point != last && std::floor((point->x() - from) / columnWidth) == column; ++point) {
            if (point->y() < low->y())
                low = point;
            if (point->y() > high->y())
                high = point;
        }
        shown.append(*std::min(low, high));
        if (low != high)
            shown.append(*std::max(low, high));
    }
    return shown;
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
    const double newest = pausedAt ? std::min(data.second, *pausedAt) : data.second;
    std::pair<double, double> range{data.first, newest};
    if (time && follow)
        range = {newest - (time->second - time->first), newest};
    else if (time)
        range = *time;
    if (range.second - range.first < kLeastTimeSpanMs) {
        const double middle = (range.first + range.second) / 2;
        range = {middle - kLeastTimeSpanMs / 2, middle + kLeastTimeSpanMs / 2};
    }
    return range;
}

std::pair<double, double> ValueAxisRange(double low, double high) {
    if (!(high > low))
        return {low - 1, high + 1};
    const double margin = (high - low) * kValueMargin;
    return {low - margin, high + margin};
}
