// The history chart MSChart1: one channel's value in every decoded frame, as a line with a
// marker on each frame, over frame numbers.
#pragma once

#include <QList>
#include <QPointF>

class QChartView;
class QLineSeries;
class QValueAxis;

namespace selvano {

class HistoryChart {
  public:
    // Gives view a chart with one line series, no title and no legend.
    explicit HistoryChart(QChartView* view);

    // Replaces all points at once with points (x the frame number 1..n, y the value) and
    // scales both axes to them. An empty list leaves the chart as it is.
    void Show(const QList<QPointF>& points);

  private:
    QLineSeries* series_;
    QValueAxis* frameAxis_;
    QValueAxis* valueAxis_;
};

// The distance between two labelled frame numbers for a chart of `frames` frames: 1, 2, 5,
// 10, 20, 50, ... so that about ten labels fit.
int FrameTickInterval(int frames);

}  // namespace selvano
