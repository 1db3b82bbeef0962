// One channel of the archive over UTC time, drawn column by column (the lowest and highest
// value of the frames in each pixel column), so that it stays smooth from a year of frames
// down to one pass. The wheel zooms about the mouse, a drag pans, a drag with Shift held
// selects a time range; + and - zoom, the arrow keys pan, Home shows every frame and Escape
// drops the selection. Pass boundaries are dashed lines; this station's frames are a blue
// line, other stations' green strokes; suspect frames carry red markers, as in the frame
// chart. Hovering shows the nearest frame.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <utility>

#include "ui/history/history_columns.h"
#include "ui/history/history_points.h"

namespace selvano {

class HistoryView : public QWidget {
    Q_OBJECT

  public:
    explicit HistoryView(QWidget* parent = nullptr);

    // Shows points, every one of them; valueName and unit label the value axis and the
    // hover text.
    void SetPoints(HistoryPoints points, const QString& valueName, const QString& unit);
    const HistoryPoints& Points() const { return points_; }

    // The time span shown, in milliseconds since 1970 UTC.
    double StartMs() const { return startMs_; }
    double SpanMs() const { return spanMs_; }
    void ShowSpan(double startMs, double spanMs);
    void ShowAll();

    // Where the frames are drawn, and the time at an x of the widget.
    QRect PlotRect() const;
    double TimeAt(double x) const;
    double XOf(double ms) const;

    // The range selected with Shift and a drag, earlier end first.
    std::optional<std::pair<double, double>> Selection() const;
    // The selection, or else the span shown.
    std::pair<double, double> ChosenRange() const;

    // The point under the mouse, and what the view shows of it.
    std::optional<std::size_t> HoveredPoint() const { return hovered_; }
    QString HoverText() const { return hoverText_; }
    // The frame of a point as read from the archive (its line, its sources), shown while
    // the mouse still rests on it.
    void ShowFrameOf(std::size_t point, const QString& frameText);

    // The shortest span a zoom goes down to.
    static constexpr double kShortestSpanMs = 60'000.0;

  signals:
    void SelectionChanged();
    // The mouse came to rest on a point, whose frame the view does not hold.
    void FrameWanted(std::size_t point);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void ZoomAt(double x, double factor);
    void Pan(double ms);
    double LongestSpanMs() const;
    void Hover(const QPointF& at, const QPoint& global);
    void ShowHoverText(const QString& frameText);
    ColumnSpan Span() const;

    HistoryPoints points_;
    QString valueName_;
    QString unit_;
    double startMs_ = 0;
    double spanMs_ = 86'400'000.0;
    // The value axis of the last paint, for hovering.
    double lowValue_ = 0;
    double highValue_ = 1;

    enum class Drag { None, Pan, Select };
    Drag drag_ = Drag::None;
    double dragX_ = 0;
    double dragStartMs_ = 0;
    std::optional<double> selectionFrom_;
    std::optional<double> selectionTo_;
    std::optional<double> mouseX_;  // where the keys zoom about, while the mouse is in

    std::optional<std::size_t> hovered_;
    QString hoverText_;
    QPoint hoverGlobal_;  // where the hover text is shown
};

}  // namespace selvano
