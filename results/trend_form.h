#pragma once

#include "results/trend_chart.h"

#include <QChartView>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

class QChart;
class QCheckBox;
class QDateTimeAxis;
class QLineSeries;
class QPushButton;
class QValueAxis;

// The chart of the trend window. A drag with the left button zooms into its rectangle and the
// right button zooms out (Qt Charts' own rubber band); the wheel is passed on.
class TTrendChartView : public QChartView {
public:
    using QChartView::QChartView;

    // Wheel steps (positive away from the user) at a position in the view.
    std::function<void(double steps, QPointF at)> onWheel;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// "Trend": one line per row plotted from the result grid, a point per run, the legend naming
// each. Points are drawn at most every `kRedrawMs`, and only as many as the chart has pixel
// columns, so that eight lines of 100 000 points stay smooth at ten runs a second. "Pause"
// freezes the picture while the points go on being recorded; "Follow" keeps the newest point at
// the right edge; the wheel zooms the time axis; "Reset zoom" shows every point again.
class TTrendForm : public QWidget {
public:
    static constexpr int kRedrawMs = 100;

    TTrendForm(TTrendChart& trend, QWidget* parent = nullptr);
    ~TTrendForm() override;
    TTrendForm(const TTrendForm&) = delete;
    TTrendForm& operator=(const TTrendForm&) = delete;

    void ShowWindow();
    // Draws what the chart holds now rather than at the next redraw.
    void Redraw();

    // The file to save to, asked with a caption and a filter; empty when cancelled.
    std::function<QString(const QString& caption, const QString& filter)> choosePath;

    TTrendChartView* ChartView = nullptr;
    QChart* Chart = nullptr;
    QDateTimeAxis* TimeAxis = nullptr;
    QValueAxis* ValueAxis = nullptr;
    QPushButton* PauseBtn = nullptr;
    QCheckBox* FollowCB = nullptr;
    QPushButton* ResetZoomBtn = nullptr;
    QPushButton* SavePngBtn = nullptr;
    QPushButton* SaveCsvBtn = nullptr;
    QPushButton* ClearBtn = nullptr;

    const QList<QLineSeries*>& Lines() const { return lines_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildChart();
    QWidget* BuildButtons();
    void ScheduleRedraw();
    void RebuildLines();
    // The value range of the points shown; the margin comes after.
    void ShowPoints(double& low, double& high);
    void SetAxes(std::pair<double, double> values);
    void AxesChangedByUser();
    void WheelZoom(double steps, QPointF at);
    void PauseToggled(bool paused);
    void FollowToggled(bool follow);
    void ResetZoom();
    void SavePng();
    void SaveCsv();
    void ShowSaveFailure(const QString& message);
    QString AskForPath(const QString& caption, const QString& filter);

    TTrendChart& trend_;
    TrendViewport viewport_;
    QList<QLineSeries*> lines_;
    QTimer redrawTimer_;
    int shownRevision_ = -1;
    std::pair<double, double> shownTime_{0, 0};
    // Set while the window itself sets the axes, so that only the user's changes count as zoom.
    bool settingAxes_ = false;
};
