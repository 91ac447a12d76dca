#include "results/trend_form.h"

#include "platform/atomic_file.h"
#include "platform/push_button_form.h"
#include "platform/translation.h"

#include <QChart>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMessageBox>
#include <QPen>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// One wheel step shows this share of the time range.
constexpr double kWheelZoom = 0.8;
constexpr double kDegreesPerStep = 15.0;
constexpr double kEighthsPerDegree = 8.0;
constexpr QSize kWindowSize(900, 520);
constexpr int kEmptyRangeSeconds = 60;
// Qt Charts works out the outline of every point a line gets, which costs more than the
// drawing: a lowest and a highest point every two to four pixels draw the same band.
constexpr double kPixelsPerColumn = 2;
// For the same reason a line is two series: the part up to a moment, drawn again only when
// the columns change or the range leaves it, and the columns since, at most this many.
constexpr double kLiveColumns = 64;

QDateTime Moment(double ms) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(ms)));
}

// The theme has five colours; ten tell eight lines apart.
QColor LineColour(int index) {
    static constexpr std::array<QRgb, 10> kColours{0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728,
                                                   0x9467bd, 0x8c564b, 0xe377c2, 0x7f7f7f,
                                                   0xbcbd22, 0x17becf};
    return QColor(kColours[static_cast<std::size_t>(index) % kColours.size()]);
}

} // namespace

void TTrendChartView::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / kEighthsPerDegree / kDegreesPerStep;
    if (onWheel && steps != 0)
        onWheel(steps, event->position());
    event->accept();
}

TTrendForm::TTrendForm(TTrendChart& trend, QWidget* parent)
    : QWidget(parent, Qt::Tool), trend_(trend) {
    setObjectName("TrendForm");
    setWindowTitle(Translate("Trend"));
    auto* layout = new QVBoxLayout(this);
    BuildChart();
    layout->addWidget(ChartView, 1);
    layout->addWidget(BuildButtons());
    choosePath = [this](const QString& caption, const QString& filter) {
        return AskForPath(caption, filter);
    };
    redrawTimer_.setSingleShot(true);
    redrawTimer_.setInterval(kRedrawMs);
    connect(&redrawTimer_, &QTimer::timeout, this, [this] { Redraw(); });
    trend_.changed = [this] { ScheduleRedraw(); };
    resize(kWindowSize);
}

TTrendForm::~TTrendForm() {
    trend_.changed = {};
}

void TTrendForm::BuildChart() {
    Chart = new QChart;
    Chart->legend()->setAlignment(Qt::AlignBottom);
    TimeAxis = new QDateTimeAxis(Chart);
    TimeAxis->setFormat(QStringLiteral("HH:mm:ss"));
    // Laid out once with its default range of one millisecond, the axis is never drawn again.
    const QDateTime now = QDateTime::currentDateTime();
    TimeAxis->setRange(now.addSecs(-kEmptyRangeSeconds), now);
    ValueAxis = new QValueAxis(Chart);
    Chart->addAxis(TimeAxis, Qt::AlignBottom);
    Chart->addAxis(ValueAxis, Qt::AlignLeft);
    connect(TimeAxis, &QDateTimeAxis::rangeChanged, this, [this] { AxesChangedByUser(); });
    connect(ValueAxis, &QValueAxis::rangeChanged, this, [this] { AxesChangedByUser(); });
    ChartView = new TTrendChartView(Chart, this);
    ChartView->setObjectName("TrendChartView");
    ChartView->setRubberBand(QChartView::RectangleRubberBand);
    ChartView->onWheel = [this](double steps, QPointF at) { WheelZoom(steps, at); };
}

QWidget* TTrendForm::BuildButtons() {
    auto* row = new QWidget(this);
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    PauseBtn = NamedButton(Translate("Pause"), "PauseBtn", row);
    PauseBtn->setCheckable(true);
    FollowCB = new QCheckBox(Translate("Follow"), row);
    FollowCB->setObjectName("FollowCB");
    FollowCB->setChecked(true);
    ResetZoomBtn = NamedButton(Translate("Reset zoom"), "ResetZoomBtn", row);
    SavePngBtn = NamedButton(Translate("Save as PNG..."), "SavePngBtn", row);
    SaveCsvBtn = NamedButton(Translate("Save as CSV..."), "SaveCsvBtn", row);
    ClearBtn = NamedButton(Translate("Clear"), "ClearBtn", row);
    for (QWidget* control : std::initializer_list<QWidget*>{PauseBtn, FollowCB, ResetZoomBtn})
        buttons->addWidget(control);
    buttons->addStretch(1);
    for (QWidget* control : std::initializer_list<QWidget*>{SavePngBtn, SaveCsvBtn, ClearBtn})
        buttons->addWidget(control);
    connect(PauseBtn, &QPushButton::toggled, this, [this](bool paused) { PauseToggled(paused); });
    connect(FollowCB, &QCheckBox::toggled, this, [this](bool follow) { FollowToggled(follow); });
    connect(ResetZoomBtn, &QPushButton::clicked, this, [this] { ResetZoom(); });
    connect(SavePngBtn, &QPushButton::clicked, this, [this] { SavePng(); });
    connect(SaveCsvBtn, &QPushButton::clicked, this, [this] { SaveCsv(); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] { trend_.Clear(); });
    return row;
}

void TTrendForm::ShowWindow() {
    show();
    raise();
    activateWindow();
    Redraw();
}

void TTrendForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Redraw();
}

void TTrendForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ScheduleRedraw(); // as many points as the new width has columns
}

// Runs come faster than a repaint is worth: the points of every run within `kRedrawMs` are
// drawn together. A hidden window draws nothing until it is shown again.
void TTrendForm::ScheduleRedraw() {
    if (isVisible() && !redrawTimer_.isActive())
        redrawTimer_.start();
}

void TTrendForm::Redraw() {
    redrawTimer_.stop();
    settingAxes_ = true;
    if (shownRevision_ != trend_.RowsRevision())
        RebuildLines();
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
    shownTime_ = viewport_.TimeRange(trend_.TimeSpan().value_or(std::pair{now, now}));
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    ShowPoints(low, high);
    SetAxes(viewport_.value ? *viewport_.value
                            : ValueAxisRange(low <= high ? low : 0, low <= high ? high : 0,
                                             std::pair{ValueAxis->min(), ValueAxis->max()}));
    settingAxes_ = false;
}

// Each row gets the legend's series, for the settled part, and an unnamed one beside it in the
// same pen for the points since.
void TTrendForm::RebuildLines() {
    Chart->removeAllSeries();
    lines_.clear();
    liveLines_.clear();
    settled_.reset();
    for (int index = 0; index < trend_.SeriesCount(); ++index)
        lines_.append(AddLine(trend_.Series(index).name, LineColour(index)));
    for (const QLineSeries* line : lines_) {
        QLineSeries* live = AddLine(QString(), line->pen().color());
        for (QLegendMarker* marker : Chart->legend()->markers(live))
            marker->setVisible(false);
        liveLines_.append(live);
    }
    shownRevision_ = trend_.RowsRevision();
}

QLineSeries* TTrendForm::AddLine(const QString& name, const QColor& colour) {
    auto* line = new QLineSeries(Chart);
    line->setName(name);
    Chart->addSeries(line);
    // The theme's pen is two pixels wide; one pixel paints eight dense lines far faster.
    QPen pen = line->pen();
    pen.setWidth(1);
    pen.setColor(colour);
    line->setPen(pen);
    line->attachAxis(TimeAxis);
    line->attachAxis(ValueAxis);
    return line;
}

void TTrendForm::ShowPoints(double& low, double& high) {
    const auto [from, to] = shownTime_;
    const int columns = std::max(1, static_cast<int>(Chart->plotArea().width() / kPixelsPerColumn));
    const double width = TTrendChart::ColumnWidth(from, to, columns);
    if (SettledStale(width)) {
        // A view's width of margin on the left lets the range move a while before it is due;
        // it ends at the newest point, since later runs may still add points before `to`.
        const auto span = trend_.TimeSpan();
        settled_ = SettledPart{from - (to - from), std::min(to, span ? span->second : from), width};
        for (int index = 0; index < lines_.size(); ++index) {
            QList<QPointF> points =
                trend_.ShownPointsInColumns(index, settled_->from, settled_->to, width);
            DropPausedPoints(points);
            lines_[index]->replace(points);
        }
    }
    for (int index = 0; index < liveLines_.size(); ++index) {
        QList<QPointF> points = trend_.ShownPointsInColumns(index, settled_->to, to, width);
        DropPausedPoints(points);
        liveLines_[index]->replace(points);
        for (const QLineSeries* line : {lines_[index], liveLines_[index]}) {
            for (const QPointF& point : line->points()) {
                if (point.x() < from || point.x() > to)
                    continue;
                low = std::min(low, point.y());
                high = std::max(high, point.y());
            }
        }
    }
}

bool TTrendForm::SettledStale(double width) const {
    return !settled_ || settled_->width != width || shownTime_.first < settled_->from ||
           shownTime_.second < settled_->to ||
           shownTime_.second - settled_->to > kLiveColumns * width;
}

void TTrendForm::SetAxes(std::pair<double, double> values) {
    const QString format =
        TimeAxisFormat(shownTime_.second - shownTime_.first, TimeAxis->tickCount());
    if (TimeAxis->format() != format)
        TimeAxis->setFormat(format);
    TimeAxis->setRange(Moment(shownTime_.first), Moment(shownTime_.second));
    ValueAxis->setRange(values.first, values.second);
}

// The rubber band and the right button change the axes through the chart itself: the user
// chose a part, so the window stops following and keeps that part.
void TTrendForm::AxesChangedByUser() {
    if (settingAxes_)
        return;
    viewport_.time = std::pair{static_cast<double>(TimeAxis->min().toMSecsSinceEpoch()),
                               static_cast<double>(TimeAxis->max().toMSecsSinceEpoch())};
    viewport_.value = std::pair{ValueAxis->min(), ValueAxis->max()};
    viewport_.follow = false;
    const QSignalBlocker quiet(FollowCB);
    FollowCB->setChecked(false);
    ScheduleRedraw();
}

// The wheel zooms the time axis around the pointer; while following, the newest point stays
// at the right edge and only the width changes.
void TTrendForm::WheelZoom(double steps, QPointF at) {
    const double share = std::pow(kWheelZoom, steps);
    const double pointer = Chart->mapToValue(ChartView->mapToScene(at.toPoint())).x();
    const double from = std::clamp(pointer, shownTime_.first, shownTime_.second);
    viewport_.time = std::pair{from - (from - shownTime_.first) * share,
                               from + (shownTime_.second - from) * share};
    Redraw();
}

void TTrendForm::PauseToggled(bool paused) {
    viewport_.pausedAt.reset();
    viewport_.pausedRange.reset();
    if (paused) {
        const auto span = trend_.TimeSpan();
        viewport_.pausedAt =
            span ? span->second : static_cast<double>(QDateTime::currentMSecsSinceEpoch());
        viewport_.pausedRange = shownTime_;
    }
    Redraw();
}

// The points after the pause are recorded, not shown.
void TTrendForm::DropPausedPoints(QList<QPointF>& points) const {
    if (!viewport_.pausedAt)
        return;
    while (!points.isEmpty() && points.back().x() > *viewport_.pausedAt)
        points.removeLast();
}

void TTrendForm::FollowToggled(bool follow) {
    viewport_.follow = follow;
    if (!follow && !viewport_.time)
        viewport_.time = shownTime_; // stays where it is from now on
    Redraw();
}

void TTrendForm::ResetZoom() {
    viewport_.time.reset();
    viewport_.value.reset();
    viewport_.follow = true;
    const QSignalBlocker quiet(FollowCB);
    FollowCB->setChecked(true);
    Redraw();
}

void TTrendForm::SavePng() {
    const QString path = choosePath(SavePngBtn->text(), Translate("PNG pictures (*.png)"));
    if (path.isEmpty())
        return;
    if (!ChartView->grab().save(path, "PNG"))
        ShowSaveFailure(Translate("The picture could not be saved to %1.").arg(path));
}

void TTrendForm::SaveCsv() {
    const QString path =
        choosePath(SaveCsvBtn->text(), Translate("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    try {
        WriteFileAtomically(path, trend_.CsvText());
    } catch (const AtomicFileError& error) {
        ShowSaveFailure(Translate("The points could not be saved to %1: %2")
                            .arg(path, QString::fromLocal8Bit(error.what())));
    }
}

void TTrendForm::ShowSaveFailure(const QString& message) {
    auto* box =
        new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box->setObjectName("TrendSaveFailureBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QString TTrendForm::AskForPath(const QString& caption, const QString& filter) {
    QString title = caption;
    if (title.endsWith(QStringLiteral("...")))
        title.chop(3);
    return QFileDialog::getSaveFileName(this, title, QString(), filter);
}
