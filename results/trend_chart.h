#pragma once

#include "execution/request_run.h"
#include "requests/address_notation.h"
#include "requests/request_table.h"
#include "results/value_formats.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class TResultTable;

// How a plotted row reads its registers: as the result table's column it was taken from.
// Word (Bit for coils), DWord and Float as the table reads them (SWAP honoured, the first
// register the low word); Hex and Binary as the unsigned word; Format as a value format column.
struct PlotFormat {
    enum class Column { Word, Bit, DWord, Float, Hex, Binary, Format };
    Column column = Column::Word;
    ValueFormat format; // for Column::Format only

    bool operator==(const PlotFormat&) const = default;
};

// The format of column `column` of the result table; a column that holds no number (address,
// name, last change, ascii) plots the row's Word, or its Bit for coils.
PlotFormat ColumnPlotFormat(const TResultTable& table, int column);
// The command line's names: word, bit, dword, float, hex, binary, or a value format other
// than ascii (float32-abcd); letter case ignored. Nothing for another name.
std::optional<PlotFormat> ParsePlotFormat(QStringView name);

// Value `row` (from 0) of an answer split into its entries, in `format`. Nothing unless the
// answer carries, as integers, every register the value needs (a DWord of the last register
// is not plotted, where the table pairs it with 0), and nothing for NaN or an infinity.
std::optional<double> PlotValue(PlotFormat format, const QStringList& entries, int row, bool swap);

// The legend's name of value `row` of `record`: the name the user gave the row, else the
// request's name, if any, and the row's address in `notation` (%MW101, 102, 40102); then the
// column's title, unless Word or Bit.
QString PlotRowName(const TRequestRecord& record, int row, PlotFormat format,
                    AddressNotation notation);

// The lowest and highest point of each column of one width, columns counted from time 0, kept
// between redraws: a redraw reads only the points added since, and the oldest column again
// when its extremes were dropped.
struct TrendColumns {
    struct Column {
        qint64 index = 0; // the column's start is index * width
        QPointF low;
        QPointF high;
    };
    double width = 0;
    std::deque<Column> columns;
    qint64 read = 0; // points read, counted from the first point the line ever had
};

// One line of the chart.
struct TrendSeries {
    TRequestTable::RecordKey key = 0;
    int row = 0; // the value's index in the answer, from 0
    PlotFormat format;
    QString name;
    // x: the end of the run in milliseconds since 1970 UTC; y: the value. Oldest first.
    std::deque<QPointF> points;
    // Points dropped for the cap.
    qint64 dropped = 0;
    // What the window drew last; a cache, not part of the line.
    mutable TrendColumns shown;
};

// The data of the trend chart: one line per plotted row of a request, one point per run of
// that request whose own answer carried the row. A failed run adds no point, so a line never
// shows a value that was not read; it joins the points on both sides of the gap. The window
// and corvanel-cli feed it from the same place as the statistics.
class TTrendChart {
public:
    static constexpr int kMaxPoints = 100000;

    // Plots value `row` of the record of `key` in `format` and returns its line's index; a row
    // already plotted in that format keeps its line.
    int Plot(const TRequestRecord& record, TRequestTable::RecordKey key, int row,
             PlotFormat format);
    // Removes every line.
    void Clear();
    // After a change of the request list: the lines of deleted requests go, the others take
    // the current names of their rows.
    void FollowTable(const TRequestTable& table);
    // Lines name their rows' addresses in `notation` from now on; those of `table` are renamed.
    void SetAddressNotation(AddressNotation notation, const TRequestTable& table);
    // One run of the record of `key` ended at `at`; `asked` is the record as the run started.
    void RunEnded(TRequestTable::RecordKey key, const TRequestRecord& asked,
                  const RequestRunResult& run, const QDateTime& at);

    int SeriesCount() const { return static_cast<int>(series_.size()); }
    const TrendSeries& Series(int index) const { return series_.at(static_cast<size_t>(index)); }
    // Counts the changes of the lines themselves (added, removed, renamed), not of points.
    int RowsRevision() const { return rowsRevision_; }
    // The times of the oldest and the newest point of every line; nothing without points.
    std::optional<std::pair<double, double>> TimeSpan() const;
    // The points that draw line `index` between the times `from` and `to` on `columns` pixel
    // columns: those inside and the nearest one outside on each side. With more than two per
    // pixel column, each column of a width between one and two pixels keeps only its lowest
    // and highest point, and a level stretch only its ends, so the picture stays the same.
    QList<QPointF> ShownPoints(int index, double from, double to, int columns) const;
    // The width of those columns: a power of two milliseconds, so that a column keeps its
    // points while the range moves.
    static double ColumnWidth(double from, double to, int columns);
    // The same with columns of `width` milliseconds.
    QList<QPointF> ShownPointsInColumns(int index, double from, double to, double width) const;

    // UTF-8 CSV: the header "Time" and the lines' names, then one line per time of a point,
    // oldest first, ISO 8601 local time with milliseconds, each line's value at that time or
    // an empty field; "." as decimal point.
    QByteArray CsvText() const;

    // Points, lines or names changed.
    std::function<void()> changed;

private:
    void Changed() const;
    void RowsChanged();
    static void Append(TrendSeries& series, QPointF point);

    std::vector<TrendSeries> series_;
    int rowsRevision_ = 0;
    AddressNotation notation_ = AddressNotation::Protocol;
};

// Which part of the chart the window shows.
struct TrendViewport {
    // The right edge stays just after the newest point, moving on in steps of about a
    // sixteenth of the width.
    bool follow = true;
    // While paused, points after this time are recorded but not shown, and the time axis
    // stays as it was unless zoomed.
    std::optional<double> pausedAt;
    std::optional<std::pair<double, double>> pausedRange;
    // The user's zoom; nothing shows every point, and the value axis fits the points shown.
    std::optional<std::pair<double, double>> time;
    std::optional<std::pair<double, double>> value;

    // The times shown of points that span `data`; never empty.
    std::pair<double, double> TimeRange(std::pair<double, double> data) const;
};

// The time axis' label format for `spanMs` shown over `ticks` ticks: the milliseconds when
// ticks stand less than a second apart (their labels would repeat), the date when they stand
// half a day apart or more, else "HH:mm:ss".
QString TimeAxisFormat(double spanMs, int ticks);

// The value axis for points between `low` and `high`: a margin above and below, never empty.
// The axis `shown` now is kept while the points fit in it and fill at least half of it: a new
// axis lays every line out again.
std::pair<double, double> ValueAxisRange(double low, double high,
                                         std::optional<std::pair<double, double>> shown = {});
