#include "ui/frames/history_chart.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "ui/window/window_fonts.h"

namespace selvano {

namespace {

// Markers shrink as frames crowd together, so that 300 frames still read as one line.
qreal MarkerSize(qsizetype points) {
    if (points <= 30) {
        return 7.0;
    }
    return points <= 100 ? 5.0 : 3.5;
}

// A copy-error marker covers the frame's own marker and stands out around it.
qreal SuspectMarkerSize(qsizetype points) {
    return MarkerSize(points) * 2.4;
}

void StyleAxis(QValueAxis* axis) {
    axis->setLabelsFont(SansSerifFont(8.0));
    axis->setTitleFont(SansSerifFont(8.0));
    axis->setGridLineColor(kChartGridColour);
    axis->setMinorTickCount(0);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0.0);
}

// The plot clips what it draws at its edges. The margin, in axis units, that keeps a
// marker of markerRadius pixels whole at either end of data spanning span units over a
// plot extent of plotPixels.
double MarkerRoom(double span, qreal markerRadius, qreal plotPixels) {
    const qreal free = plotPixels - 2 * markerRadius;
    return free > 0 ? span * markerRadius / free : 0.0;
}

// Labels fall on round numbers; the data keep a small margin to the plot's edges, at
// least the room of a marker.
void ScaleValueAxis(QValueAxis* axis, double lowest, double highest, double markerRoom = 0.0) {
    const double span = highest - lowest;
    const double fromSpan = span > 0 ? span * 0.08 : std::max(std::fabs(lowest) * 0.05, 0.5);
    const double margin = std::max(fromSpan, markerRoom);
    const double low = lowest - margin;
    const double high = highest + margin;
    axis->setTickInterval(NiceStep((high - low) / 6.0));
    axis->setRange(low, high);
}

// Half a frame either side, or the room of a marker where frames crowd together.
void ScaleFrameAxis(QValueAxis* axis, int frames, double markerRoom = 0.0) {
    axis->setTickInterval(FrameTickInterval(frames));
    const double margin = std::max(0.5, markerRoom);
    axis->setRange(1.0 - margin, frames + margin);
}

// The plot area of chart; before the chart is first laid out, an estimate from its size.
QRectF PlotArea(const QChart& chart) {
    const QRectF plot = chart.plotArea();
    if (plot.width() > 1 && plot.height() > 1) {
        return plot;
    }
    // Room for the value labels at the left and the frame numbers with their title below.
    return QRectF(chart.rect()).adjusted(60, 10, -10, -40);
}

}  // namespace

double NiceStep(double rough) {
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough) {
            return factor * power;
        }
    }
    return 10.0 * power;
}

int FrameTickInterval(int frames) {
    return std::max(1, static_cast<int>(NiceStep(std::max(frames, 1) / 10.0)));
}

HistoryChart::HistoryChart(QChartView* view)
    : chart_(new QChart),
      series_(new QLineSeries),
      suspect_(new QScatterSeries),
      frameAxis_(new QValueAxis),
      valueAxis_(new QValueAxis) {
    QChart* chart = chart_;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(2, 6, 10, 2));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);

    series_->setPen(QPen(kChartLineColour, 2.0));
    series_->setPointsVisible(true);
    series_->setMarkerSize(MarkerSize(0));
    chart->addSeries(series_);

    // Added after the line, so drawn over it.
    suspect_->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
    suspect_->setMarkerSize(SuspectMarkerSize(0));
    suspect_->setColor(kChartSuspectFill);
    suspect_->setBorderColor(kChartSuspectBorder);
    chart->addSeries(suspect_);

    StyleAxis(frameAxis_);
    frameAxis_->setLabelFormat(QStringLiteral("%d"));
    frameAxis_->setTitleText(tr("Frame"));
    StyleAxis(valueAxis_);
    valueAxis_->setLabelFormat(QStringLiteral("%.10g"));
    chart->addAxis(frameAxis_, Qt::AlignBottom);
    chart->addAxis(valueAxis_, Qt::AlignLeft);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(frameAxis_);
        series->attachAxis(valueAxis_);
    }

    // Before the first decode: an empty plot over ten frames.
    ScaleFrameAxis(frameAxis_, 10);
    ScaleValueAxis(valueAxis_, 0.0, 1.0);

    view->setChart(chart);  // the view owns the chart, the chart its series and axes
    view->setRenderHint(QPainter::Antialiasing);
    // Redrawn only where the series' outline changed, the view kept the markers of
    // points that were replaced by fewer.
    view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
}

void HistoryChart::Show(const QList<QPointF>& points, const QList<QPointF>& suspect) {
    if (points.isEmpty()) {
        return;
    }
    const QRectF plot = PlotArea(*chart_);
    // A decode that found the same frames draws the same chart; redrawing it would only
    // cost the keystroke its time.
    if (plot == shownPlot_ && points == series_->points() && suspect == suspect_->points()) {
        return;
    }
    shownPlot_ = plot;
    const auto [lowest, highest] =
        std::minmax_element(points.cbegin(), points.cend(),
                            [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    series_->setMarkerSize(MarkerSize(points.size()));
    series_->replace(points);
    suspect_->setMarkerSize(SuspectMarkerSize(points.size()));
    suspect_->replace(suspect);

    // The largest marker shown, with its outline.
    const qreal markerRadius =
        (suspect.isEmpty() ? MarkerSize(points.size()) : SuspectMarkerSize(points.size())) / 2 +
        1.0;
    const int frames = static_cast<int>(points.size());
    ScaleFrameAxis(frameAxis_, frames, MarkerRoom(frames - 1, markerRadius, plot.width()));
    ScaleValueAxis(valueAxis_, lowest->y(), highest->y(),
                   MarkerRoom(highest->y() - lowest->y(), markerRadius, plot.height()));
}

}  // namespace selvano
