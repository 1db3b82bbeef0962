// The history chart MSChart1: one channel's value in every decoded frame, as a line with a
// marker on each frame, over frame numbers. Frames whose field holds a copy error carry a
// second, red marker on top.
#pragma once

#include <QColor>
#include <QCoreApplication>

#include <QList>
#include <QPointF>
#include <QRectF>

class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace selvano {

// The chart's colours; the archive's history view draws in the same ones.
inline const QColor kChartLineColour(31, 78, 150);
inline const QColor kChartGridColour(224, 224, 224);
inline const QColor kChartSuspectFill(220, 0, 0);
inline const QColor kChartSuspectBorder(128, 0, 0);

class HistoryChart {
    Q_DECLARE_TR_FUNCTIONS(HistoryChart)

  public:
    // Gives view a chart with the line of values and the copy-error markers, no title and
    // no legend.
    explicit HistoryChart(QChartView* view);

    // Replaces all points at once with points (x the frame number 1..n, y the value),
    // marks the ones in suspect (a subset of points) as copy errors, and scales both axes
    // to the points. An empty list of points leaves the chart as it is.
    void Show(const QList<QPointF>& points, const QList<QPointF>& suspect);

  private:
    QChart* chart_;
    QLineSeries* series_;
    QScatterSeries* suspect_;
    QValueAxis* frameAxis_;
    QValueAxis* valueAxis_;
    QRectF shownPlot_;  // the plot area the axes were last scaled for
};

// The smallest of 1, 2 and 5 times a power of ten that is at least rough (> 0): the
// distance between labelled values of an axis.
double NiceStep(double rough);

// The distance between two labelled frame numbers for a chart of `frames` frames: 1, 2, 5,
// 10, 20, 50, ... so that about ten labels fit.
int FrameTickInterval(int frames);

}  // namespace selvano
