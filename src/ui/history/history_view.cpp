/*
 * Draws one series of archive points as a time chart, reducing them to per-pixel-column value
 * ranges on every paint, and handles zoom, pan, range selection and hovering. The visible window
 * is held in startMs_ and spanMs_, and ShowSpan is where the span is clamped and a repaint is
 * scheduled; ZoomAt, Pan, ShowAll, drags and keys all go through it. TimeAt, XOf and Span map
 * between widget x and milliseconds through PlotRect, so they change with the widget size.
 * paintEvent stores the value axis it fitted in lowValue_ and highValue_, and Hover reuses it to
 * measure vertical distance, so hovering follows the last paint. Hovering emits FrameWanted and
 * later receives the frame text through ShowFrameOf.
 */
#include "ui/history/history_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/frames/history_chart.h"
#include "ui/history/time_ticks.h"

namespace selvano {

namespace {

// Bound by reference to the frame chart's line colour, so own frames are drawn in the same colour
// in both charts.
const QColor& kOwnColour = kChartLineColour;
const QColor kOtherColour(40, 150, 60);
const QColor kPassColour(150, 150, 150);
// An alpha of 70 out of 255 leaves the marks under the selected range visible.
const QColor kSelectionColour(255, 200, 0, 70);

// Pixel margins around the plot. The left margin also holds the value labels, which are
// right-aligned into kLeftMargin - 6 pixels. The bottom margin holds the time labels and the axis
// caption.
constexpr int kLeftMargin = 64;
constexpr int kRightMargin = 12;
constexpr int kTopMargin = 8;
constexpr int kBottomMargin = 34;
// One 120-unit wheel notch zooms by this factor, and the + and - keys use the same factor.
constexpr double kWheelStepFactor = 1.25;
// The arrow keys pan by this share of the span shown; for a one-hour span that is six minutes.
constexpr double kKeyPanShare = 0.1;
// Columns either side of the mouse searched for the frame to show.
constexpr int kHoverReach = 4;
// Boundaries closer together than this many pixels are not drawn: they would grey the plot.
constexpr int kPassLineSpacing = 3;

// The frame chart's copy-error marker, a red diamond, drawn once.
const QPixmap& SuspectMarker() {
    // Built on the first call and kept in a function-local static, so each later paint only copies
    // the pixmap. The diamond's corners sit on half-pixel offsets so its one-pixel border falls on
    // pixel centres.
    static const QPixmap marker = [] {
        QPixmap picture(9, 9);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kChartSuspectBorder, 1.0));
        painter.setBrush(kChartSuspectFill);
        const QPointF corners[] = {{4.5, 0.5}, {8.5, 4.5}, {4.5, 8.5}, {0.5, 4.5}};
        painter.drawPolygon(corners, 4);
        return picture;
    }();
    return marker;
}

}  // namespace

// Strong focus lets key presses reach keyPressEvent. Mouse tracking delivers moves with no button
// held, which Hover needs. The opaque-paint attribute is matched by paintEvent filling the whole
// rectangle first.
HistoryView::HistoryView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HistoryView"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(320, 200);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The hover state is reset before ShowAll, so an index into the old points is never drawn or
// described.
void HistoryView::SetPoints(HistoryPoints points, const QString& valueName, const QString& unit) {
    points_ = std::move(points);
    valueName_ = valueName;
    unit_ = unit;
    hovered_.reset();
    hoverText_.clear();
    ShowAll();
}

// The widget rectangle less the margins. On a very small widget its width can be zero or negative,
// which is why the mappings below divide by at least 1.
QRect HistoryView::PlotRect() const {
    return rect().adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

// A linear map from x to time. With plot.left() 64, a width of 800 and a span of 3,600,000 ms, x =
// 464 gives startMs_ + 1,800,000.
double HistoryView::TimeAt(double x) const {
    const QRect plot = PlotRect();
    return startMs_ + (x - plot.left()) * spanMs_ / std::max(plot.width(), 1);
}

// The inverse of TimeAt, with the same guard against a zero width.
double HistoryView::XOf(double ms) const {
    const QRect plot = PlotRect();
    return plot.left() + (ms - startMs_) * std::max(plot.width(), 1) / spanMs_;
}

// One column per plot pixel, each spanMs_ / columns milliseconds wide, starting at startMs_. Both
// the painting and Hover reduce points with this span.
ColumnSpan HistoryView::Span() const {
    const int columns = std::max(PlotRect().width(), 1);
    return {startMs_, spanMs_ / columns, columns};
}

// With fewer than two points the limit is one day. Otherwise it is 1.5 times the time from the
// first point to the last, but at least twice kShortestSpanMs; 10 days of data allows a 15-day
// span. The first and last entries are read as the earliest and latest, so receivedMs is expected
// in ascending order, which the binary search in Hover also needs.
double HistoryView::LongestSpanMs() const {
    if (points_.size() < 2) {
        return 86'400'000.0;
    }
    const double extent =
        static_cast<double>(points_.receivedMs.back() - points_.receivedMs.front());
    return std::max(extent * 1.5, 2 * kShortestSpanMs);
}

// With no points, the current window is kept and only re-clamped through ShowSpan.
void HistoryView::ShowAll() {
    if (points_.size() == 0) {
        ShowSpan(startMs_, spanMs_);
        return;
    }
    const auto first = static_cast<double>(points_.receivedMs.front());
    const auto last = static_cast<double>(points_.receivedMs.back());
    // A little room at either end, so the first and last frames are not on the frame.
    const double span = std::max(last - first, kShortestSpanMs) * 1.04;
    // Centres the span on the data. First 0 and last 100,000 give a span of 104,000 and a start of
    // -2,000, leaving 2,000 ms free at either end.
    ShowSpan((first + last - span) / 2, span);
}

void HistoryView::ShowSpan(double startMs, double spanMs) {
    // Only the span is clamped; the start is left unbounded, so panning can move past the data.
    // The max keeps the upper bound at or above the lower one, as std::clamp requires.
    spanMs_ = std::clamp(spanMs, kShortestSpanMs, std::max(LongestSpanMs(), kShortestSpanMs));
    startMs_ = startMs;
    update();
}

// A factor above 1 zooms in and one below 1 zooms out. x is clamped into the plot, so a zoom made
// over a margin is anchored at the nearest plot edge. For example, an offset of 400 in a width of
// 800, a time of 1,000,000 under x and a new span of 2,000 give a start of 999,000.
void HistoryView::ZoomAt(double x, double factor) {
    const QRect plot = PlotRect();
    const double offset =
        std::clamp(x, double(plot.left()), double(plot.right() + 1)) - plot.left();
    const double at = TimeAt(plot.left() + offset);
    const double span =
        std::clamp(spanMs_ / factor, kShortestSpanMs, std::max(LongestSpanMs(), kShortestSpanMs));
    // The time under x stays under x.
    ShowSpan(at - offset * span / std::max(plot.width(), 1), span);
}

// A positive ms moves the window later in time, keeping its span.
void HistoryView::Pan(double ms) {
    ShowSpan(startMs_ + ms, spanMs_);
}

// Empty while either end is unset or both ends are equal, as after a Shift-click with no drag.
// Otherwise the ends are ordered, so a leftward drag still yields from < to.
std::optional<std::pair<double, double>> HistoryView::Selection() const {
    if (!selectionFrom_ || !selectionTo_ || *selectionFrom_ == *selectionTo_) {
        return std::nullopt;
    }
    return std::pair(std::min(*selectionFrom_, *selectionTo_),
                     std::max(*selectionFrom_, *selectionTo_));
}

// The range that the export uses: the selection when there is one, otherwise the whole visible
// window.
std::pair<double, double> HistoryView::ChosenRange() const {
    return Selection().value_or(std::pair(startMs_, startMs_ + spanMs_));
}

// Paints in layers, with later layers covering earlier ones: background, grid and labels, then,
// clipped to the plot, the selection, the pass lines, other-station strokes, own joins and bars,
// suspect markers and the hover ring, and last the unclipped border.
void HistoryView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect plot = PlotRect();
    painter.fillRect(plot, Qt::white);
    // A plot this small stops after the fill, before yOf, whose plot.height() - 1 factor would be
    // zero or negative.
    if (plot.width() < 2 || plot.height() < 2) {
        return;
    }
    const ColumnSpan span = Span();
    const std::vector<HistoryColumn> columns = ReduceToColumns(points_, span);

    // The value axis fits the frames shown.
    ValueRange values;
    // Only the own and other ranges fit the axis; the suspect ranges do not widen it.
    for (const HistoryColumn& column : columns) {
        for (const ValueRange* range : {&column.own, &column.other}) {
            if (!range->Empty()) {
                values.Add(range->lowest);
                values.Add(range->highest);
            }
        }
    }
    // With no values shown, a 0 to 1 axis keeps the divisor in yOf nonzero.
    if (values.Empty()) {
        values.Add(0.0);
        values.Add(1.0);
    }
    const double spread = values.highest - values.lowest;
    // The margin is 6% of the spread. When all values are equal, it is 5% of their magnitude but
    // at least 0.5, so a flat series at 20 gets an axis from 19 to 21.
    const double margin =
        spread > 0 ? spread * 0.06 : std::max(std::fabs(values.lowest) * 0.05, 0.5);
    lowValue_ = values.lowest - margin;
    highValue_ = values.highest + margin;
    // Maps lowValue_ to plot.bottom() and highValue_ to plot.bottom() - (height - 1), which is
    // plot.top().
    const auto yOf = [&](double value) {
        return plot.bottom() - (value - lowValue_) * (plot.height() - 1) / (highValue_ - lowValue_);
    };

    // Grid and labels.
    const QFontMetrics metrics(font());
    painter.setPen(kChartGridColour);
    // Asks NiceStep for a step near a sixth of the axis. The loop starts at the first multiple of
    // that step at or above lowValue_.
    const double valueStep = NiceStep((highValue_ - lowValue_) / 6.0);
    std::vector<std::pair<double, QString>> valueLabels;
    for (double v = std::ceil(lowValue_ / valueStep) * valueStep; v <= highValue_; v += valueStep) {
        const double y = yOf(v);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        // Values within a billionth of a step of zero print as 0, so rounding left over from
        // repeated addition does not show as a tiny number.
        valueLabels.emplace_back(
            y, QString::number(std::fabs(v) < valueStep * 1e-9 ? 0.0 : v, 'g', 10));
    }
    // Asks for no more ticks than labels as wide as a date and hour, each with a 16-pixel gap, fit
    // across the plot, and for at least one.
    const auto ticks = TimeTicks(
        startMs_, startMs_ + spanMs_,
        std::max(1,
                 plot.width() / (metrics.horizontalAdvance(QStringLiteral("0000-00-00 00")) + 16)));
    for (const TimeTick& tick : ticks) {
        const double x = XOf(static_cast<double>(tick.ms));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    // The grid lines have already been drawn in the grid pen; the labels use the palette's text
    // colour.
    painter.setPen(palette().windowText().color());
    for (const auto& [y, label] : valueLabels) {
        painter.drawText(QRectF(0, y - metrics.height() / 2.0, kLeftMargin - 6, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }
    for (const TimeTick& tick : ticks) {
        const double x = XOf(static_cast<double>(tick.ms));
        const int w = metrics.horizontalAdvance(tick.label);
        painter.drawText(QPointF(x - w / 2.0, plot.bottom() + 4 + metrics.ascent()), tick.label);
    }
    // The caption at the bottom left: "UTC", then four spaces and the value name when one is set,
    // then the unit in parentheses when one is set.
    painter.drawText(
        QPointF(plot.left(), height() - 4),
        tr("UTC") + (valueName_.isEmpty()
                         ? QString()
                         : QStringLiteral("    ") + valueName_ +
                               (unit_.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(unit_))));

    // From here on, drawing is clipped so that the selection, and marks near the edges, do not
    // spill into the margins.
    painter.setClipRect(plot);
    // The selected range.
    if (const auto selection = Selection()) {
        painter.fillRect(QRectF(QPointF(XOf(selection->first), plot.top()),
                                QPointF(XOf(selection->second), plot.bottom())),
                         kSelectionColour);
    }

    // Pass boundaries, where they are few enough to read.
    std::vector<QLineF> passLines;
    // Starts far enough to the left that the first boundary is always accepted.
    int lastPassX = -kPassLineSpacing;
    bool crowded = false;
    // Pass lines are drawn all or none: as soon as two boundaries are less than kPassLineSpacing
    // pixels apart, for example at x 100 and 102, no pass line is drawn.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!columns[c].passStarts) {
            continue;
        }
        const int x = plot.left() + static_cast<int>(c);
        if (x - lastPassX < kPassLineSpacing) {
            crowded = true;
            break;
        }
        lastPassX = x;
        passLines.emplace_back(x + 0.5, plot.top(), x + 0.5, plot.bottom());
    }
    if (!crowded) {
        painter.setPen(QPen(kPassColour, 1, Qt::DashLine));
        painter.drawLines(passLines.data(), static_cast<int>(passLines.size()));
    }

    // Marks are filled rectangles, one-pixel lines and a ready picture of the suspect
    // marker: the painter's fast paths, where wide pens and paths go through its stroker.
    std::vector<QRect> others;
    std::vector<QRect> ownBars;
    std::vector<QLineF> ownJoins;
    std::vector<QPointF> suspect;
    // The column of the own frames drawn last; -1 before the first.
    std::ptrdiff_t lastOwn = -1;
    // Marks are first gathered per kind and then drawn kind by kind, so other stations always lie
    // under own frames and suspect markers over both.
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const HistoryColumn& column = columns[c];
        if (column.EmptyColumn()) {
            continue;
        }
        const double x = plot.left() + static_cast<double>(c);
        const int left = plot.left() + static_cast<int>(c);
        // Rows from the highest value's to the lowest's, a pixel more either side.
        const auto rows = [&](const ValueRange& range, int grow) {
            // For example, the highest value at y 100.4 and the lowest at 120.6 with a growth of 1
            // give top 99 and bottom 122, a rectangle 24 rows tall.
            const int top = static_cast<int>(std::lround(yOf(range.highest))) - grow;
            const int bottom = static_cast<int>(std::lround(yOf(range.lowest))) + grow;
            return std::pair(top, bottom - top + 1);
        };
        if (!column.other.Empty()) {
            const auto [top, tall] = rows(column.other, 1);
            others.emplace_back(left - 1, top, 3, tall);
        }
        if (!column.own.Empty()) {
            // Joins the previous drawn own column's last value to this column's first value,
            // across any empty columns between them, from pixel centre to pixel centre.
            if (column.ownJoinsPrevious && lastOwn >= 0) {
                ownJoins.emplace_back(plot.left() + static_cast<double>(lastOwn) + 0.5,
                                      yOf(columns[static_cast<std::size_t>(lastOwn)].ownLast),
                                      x + 0.5, yOf(column.ownFirst));
            }
            const auto [top, tall] = rows(column.own, 0);
            // Own bars are 2 pixels wide, start at the column and are not grown.
            ownBars.emplace_back(left, top, 2, tall);
            lastOwn = static_cast<std::ptrdiff_t>(c);
        }
        if (!column.suspect.Empty()) {
            // One marker at the lowest suspect value, and a second at the highest only when the
            // two differ.
            suspect.emplace_back(x + 0.5, yOf(column.suspect.lowest));
            if (column.suspect.highest != column.suspect.lowest) {
                suspect.emplace_back(x + 0.5, yOf(column.suspect.highest));
            }
        }
    }
    for (const QRect& stroke : others) {
        painter.fillRect(stroke, kOtherColour);
    }
    // A pen width of 0 is Qt's cosmetic one-pixel pen, one of the fast paths named above.
    painter.setPen(QPen(kOwnColour, 0));
    painter.drawLines(ownJoins.data(), static_cast<int>(ownJoins.size()));
    for (const QRect& bar : ownBars) {
        painter.fillRect(bar, kOwnColour);
    }
    const QPixmap& marker = SuspectMarker();
    // Subtracting the pixmap's centre puts the middle of the diamond on the point.
    const QPointF centre(marker.width() / 2.0, marker.height() / 2.0);
    for (const QPointF& at : suspect) {
        painter.drawPixmap(at - centre, marker);
    }

    // The index is checked against points_ before indexing. The hovered point is ringed with a
    // circle of radius 5 at its exact time and value.
    if (hovered_ && *hovered_ < points_.size()) {
        const QPointF at(XOf(static_cast<double>(points_.receivedMs[*hovered_])),
                         yOf(points_.values[*hovered_]));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 1.5));
        painter.drawEllipse(at, 5, 5);
    }
    painter.setClipping(false);
    painter.setPen(palette().mid().color());
    painter.setBrush(Qt::NoBrush);
    // Shrinking the rectangle by one pixel at the right and bottom keeps the one-pixel outline
    // inside the plot.
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
}

void HistoryView::wheelEvent(QWheelEvent* event) {
    // One notch reports 120 units. Finer devices give fractions; 60 units zoom by 1.25^0.5, about
    // 1.118. Negative values zoom out.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        ZoomAt(event->position().x(), std::pow(kWheelStepFactor, steps));
    }
    // Accepted even when there is no vertical delta, so the event is not passed on to the parent.
    event->accept();
}

void HistoryView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A Shift press starts a selection at a single time, which stays empty until the mouse moves.
    // Otherwise a pan starts, and the start time is kept so that moves are measured from the press
    // rather than added up.
    dragX_ = event->position().x();
    if (event->modifiers() & Qt::ShiftModifier) {
        drag_ = Drag::Select;
        selectionFrom_ = TimeAt(dragX_);
        selectionTo_ = selectionFrom_;
        emit SelectionChanged();
    } else {
        drag_ = Drag::Pan;
        dragStartMs_ = startMs_;
        setCursor(Qt::ClosedHandCursor);
    }
    update();
}

void HistoryView::mouseMoveEvent(QMouseEvent* event) {
    const double x = event->position().x();
    mouseX_ = x;
    switch (drag_) {
        case Drag::Pan:
            // Dragging 100 pixels to the right on an 800-pixel plot showing one hour moves the
            // start 450,000 ms earlier.
            ShowSpan(dragStartMs_ - (x - dragX_) * spanMs_ / std::max(PlotRect().width(), 1),
                     spanMs_);
            break;
        case Drag::Select:
            selectionTo_ = TimeAt(x);
            emit SelectionChanged();
            update();
            break;
        case Drag::None:
            // Hovering is looked up only when no drag is under way.
            Hover(event->position(), event->globalPosition().toPoint());
            break;
    }
}

void HistoryView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Ends either kind of drag; the selection stays.
        drag_ = Drag::None;
        unsetCursor();
    }
}

void HistoryView::leaveEvent(QEvent* /*event*/) {
    // After the mouse leaves, the keys zoom about the plot's centre.
    mouseX_.reset();
}

void HistoryView::keyPressEvent(QKeyEvent* event) {
    // Zooms about the mouse's last x while the mouse is in the widget, otherwise about the plot's
    // centre.
    const double centre = mouseX_.value_or(PlotRect().center().x());
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomAt(centre, kWheelStepFactor);
            break;
        case Qt::Key_Minus:
            ZoomAt(centre, 1 / kWheelStepFactor);
            break;
        case Qt::Key_Left:
            Pan(-spanMs_ * kKeyPanShare);
            break;
        case Qt::Key_Right:
            Pan(spanMs_ * kKeyPanShare);
            break;
        case Qt::Key_Home:
            ShowAll();
            break;
        case Qt::Key_Escape:
            // Escape drops both ends of the selection and tells listeners.
            selectionFrom_.reset();
            selectionTo_.reset();
            emit SelectionChanged();
            update();
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

// Only the points whose times lie within kHoverReach columns of the mouse are searched, found by
// binary search on receivedMs. The point with the smallest squared pixel distance is chosen.
// Signals and repaints happen only when the hovered point changes, so a resting mouse does not ask
// for the frame again.
void HistoryView::Hover(const QPointF& at, const QPoint& global) {
    const QRect plot = PlotRect();
    std::optional<std::size_t> nearest;
    if (plot.contains(at.toPoint()) && points_.size() > 0) {
        const ColumnSpan span = Span();
        const double fromMs = TimeAt(at.x() - kHoverReach);
        // The extra column is needed because the second lower_bound excludes toMs; the points
        // found span the columns from x - 4 through x + 4.
        const double toMs = TimeAt(at.x() + kHoverReach + 1);
        const auto begin =
            std::lower_bound(points_.receivedMs.begin(), points_.receivedMs.end(), fromMs,
                             [](std::int64_t p, double t) { return double(p) < t; });
        const auto end = std::lower_bound(begin, points_.receivedMs.end(), toMs,
                                          [](std::int64_t p, double t) { return double(p) < t; });
        double best = 0;
        // Uses the value axis of the last paint, so dy compares heights above plot.bottom() in
        // pixels.
        const double yScale = (plot.height() - 1) / (highValue_ - lowValue_);
        for (auto it = begin; it != end; ++it) {
            const auto i = static_cast<std::size_t>(it - points_.receivedMs.begin());
            const double dx = span.ColumnOf(static_cast<double>(*it)) - (at.x() - plot.left());
            const double dy = (points_.values[i] - lowValue_) * yScale - (plot.bottom() - at.y());
            const double distance = dx * dx + dy * dy;
            // On equal distances the earlier point is kept.
            if (!nearest || distance < best) {
                nearest = i;
                best = distance;
            }
        }
    }
    if (nearest == hovered_) {
        return;
    }
    hovered_ = nearest;
    // The position is kept so that the frame text arriving later through ShowFrameOf appears where
    // the hover began.
    hoverGlobal_ = global;
    if (!hovered_) {
        hoverText_.clear();
        QToolTip::hideText();
    } else {
        // The frame's line and sources are read from the archive meanwhile (FrameWanted).
        ShowHoverText(tr("reading the frame..."));
        emit FrameWanted(*hovered_);
    }
    update();
}

void HistoryView::ShowFrameOf(std::size_t point, const QString& frameText) {
    // A frame that arrives after the mouse has moved to another point is dropped.
    if (hovered_ == point) {
        ShowHoverText(frameText);
    }
}

void HistoryView::ShowHoverText(const QString& frameText) {
    // Expects hovered_ to be set, which both callers ensure. The text holds the time, the
    // station's call sign (or "this station"), own or other, the value with its unit, a suspect
    // note when the point is marked, and the frame text on the last line.
    const std::size_t i = *hovered_;
    const std::uint8_t mark = points_.marks[i];
    const SeriesStation& station = points_.StationOf(i);
    hoverText_ = tr("%1, %2 (%3)\n%4: %5%6%7\n%8")
                     .arg(UtcText(points_.receivedMs[i]),
                          station.callSign.empty() ? tr("this station")
                                                   : QString::fromStdString(station.callSign),
                          (mark & kPointOtherStation) ? tr("another station") : tr("own"),
                          valueName_, QString::number(points_.values[i], 'g', 10),
                          unit_.isEmpty() ? QString() : QStringLiteral(" ") + unit_,
                          (mark & kPointSuspect) ? tr(", suspect") : QString(), frameText);
    QToolTip::showText(hoverGlobal_, hoverText_, this);
}

}  // namespace selvano
