/*
 * Checks the channel chart on a fresh Form1Test window. Clicking an option highlights its box,
 * sets the group caption and charts that channel against frame numbers. Every decode switches back
 * to battery temperature. The tests also check axis margins, marker room at the plot's edges and
 * leftover pixels after a redraw. Frames are built from FrameFields, varying one field at a time.
 */
#include <QChart>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <functional>

#include "beacon_lines.h"
#include "form1_fixture.h"
#include "ui/frames/channel_selection.h"
#include "ui/frames/history_chart.h"

namespace selvano {
namespace {

using ChannelChart = Form1Test;

constexpr double kBatteryCurrentOf00 = -2083.3333333333335;  // 833.33 * (0 - 2.5)
constexpr double kBatteryCurrentOf80 = 8.169934640522882;    // 833.33 * (128 / 51 - 2.5)
constexpr double kBatteryCurrentOfCC = 1250.0;
// Expected temperatures for thermistor fields 80 and 40, compared within 1e-4 and 1e-2
// respectively.
constexpr double kBatteryTempOf80 = 24.8976;
constexpr double kBatteryTempOf40 = 49.32;

// The Base role is the box's fill behind its text, which the highlight turns to (255, 255, 192).
QColor Background(const QLineEdit* box) {
    return box->palette().color(QPalette::Base);
}

// Frames 1..count whose battery current cycles through the fields 00, 80 and CC.
std::string CurrentCycle(int count) {
    std::vector<std::string> lines;
    const char* const currents[] = {"00", "80", "CC"};
    for (int j = 1; j <= count; ++j) {
        FrameFields fields;
        // Cycles the current field: j = 1 gives "00", 2 gives "80", 3 gives "CC", and 4 gives "00"
        // again.
        fields.current = currents[(j - 1) % 3];
        lines.push_back(FrameLine(fields));
    }
    return TextOf(lines);
}

TEST_F(ChannelChart, ClickHighlightsTheBoxCaptionsAndChartsTheChannelInFrameOrder) {
    SetText8(CurrentCycle(25));
    ClickOption(3);

    EXPECT_TRUE(Option1(3)->isChecked());
    for (int k = 0; k < 9; ++k) {
        // Only box 3 is highlighted and only option 3 is checked; all others stay white and
        // unchecked.
        EXPECT_EQ(Background(Text1(k)), k == 3 ? QColor(255, 255, 192) : QColor(Qt::white)) << k;
        EXPECT_EQ(Option1(k)->isChecked(), k == 3) << k;
    }
    EXPECT_EQ(Frame1()->title(), "Battery Current [mA]");
    const QList<QPointF> points = ChartPoints();
    ASSERT_EQ(points.size(), 25);
    const double expected[] = {kBatteryCurrentOf00, kBatteryCurrentOf80, kBatteryCurrentOfCC};
    for (int j = 1; j <= 25; ++j) {
        // x is the frame number starting at 1, and y follows the current cycle, so point 4 repeats
        // point 1's value.
        EXPECT_EQ(points[j - 1].x(), j);
        EXPECT_NEAR(points[j - 1].y(), expected[(j - 1) % 3], 1e-9) << j;
    }
}

TEST_F(ChannelChart, CaptionHasTheUnitInBracketsOnlyWhenThereIsOne) {
    const std::pair<int, const char*> captions[] = {
        {2, "Battery Voltage [V]"}, {5, "BOBC Time [s]"}, {6, "Fuse"}, {8, "Abnormality Counter"}};
    for (const auto& [channel, caption] : captions) {
        ClickOption(channel);
        EXPECT_EQ(Frame1()->title(), caption);
    }
}

TEST_F(ChannelChart, ClickBeforeAnyDecodeLeavesTheChartAsItIs) {
    // Before any decode, a click changes the caption and the highlight only; the chart stays empty
    // and the axis range unchanged.
    const auto* axis = qobject_cast<QValueAxis*>(MSChart1()->chart()->axes(Qt::Horizontal).at(0));
    const double minimum = axis->min();
    const double maximum = axis->max();
    ClickOption(2);
    EXPECT_EQ(Frame1()->title(), "Battery Voltage [V]");
    EXPECT_EQ(Background(Text1(2)), QColor(255, 255, 192));
    EXPECT_TRUE(ChartPoints().isEmpty());
    EXPECT_EQ(axis->min(), minimum);
    EXPECT_EQ(axis->max(), maximum);
}

TEST_F(ChannelChart, EveryDecodeChartsTheBatteryTemperature) {
    FrameFields warm;
    warm.thermistor = "40";
    SetText8(TextOf({FrameLine({}), FrameLine(warm), FrameLine({})}));
    // Option 4 is checked by the decode itself, with no click.
    EXPECT_TRUE(Option1(4)->isChecked());
    EXPECT_EQ(Background(Text1(4)), QColor(255, 255, 192));
    EXPECT_EQ(Background(Text1(0)), QColor(Qt::white));
    EXPECT_EQ(Frame1()->title(), "Battery Temp [C]");
    const QList<QPointF> points = ChartPoints();
    ASSERT_EQ(points.size(), 3);
    EXPECT_NEAR(points[0].y(), kBatteryTempOf80, 1e-4);
    EXPECT_NEAR(points[1].y(), kBatteryTempOf40, 1e-2);
    EXPECT_NEAR(points[2].y(), kBatteryTempOf80, 1e-4);
}

TEST_F(ChannelChart, AnEditAfterChoosingAnotherChannelBringsBackTheTemperature) {
    SetText8(CurrentCycle(4));
    ClickOption(2);
    EXPECT_EQ(Frame1()->title(), "Battery Voltage [V]");

    // Typing at the end of the text makes a new decode, which moves the selection back to
    // temperature from option 2.
    Text8()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Text8(), "qrm");
    EXPECT_TRUE(Option1(4)->isChecked());
    EXPECT_FALSE(Option1(2)->isChecked());
    EXPECT_EQ(Background(Text1(2)), QColor(Qt::white));
    EXPECT_EQ(Frame1()->title(), "Battery Temp [C]");
    ASSERT_EQ(ChartPoints().size(), 4);
    EXPECT_NEAR(ChartPoints()[3].y(), kBatteryTempOf80, 1e-4);
}

TEST_F(ChannelChart, DecodeWithoutFramesKeepsThePreviousPoints) {
    SetText8(CurrentCycle(3));
    ClickOption(3);
    const QList<QPointF> currents = ChartPoints();

    // A text with no frame line still resets the caption and option, but leaves the earlier points
    // in place.
    SetText8("de SELVANO2 hk\n");
    EXPECT_EQ(Frame1()->title(), "Battery Temp [C]");
    EXPECT_TRUE(Option1(4)->isChecked());
    EXPECT_EQ(ChartPoints(), currents);
}

TEST_F(ChannelChart, HighlightShowsOnScreen) {
    SetText8(TextOf({FrameLine({})}));
    const QImage box = Text1(4)->grab().toImage();
    // Samples 5 px from the right edge at mid-height, away from the text at the left.
    EXPECT_EQ(box.pixelColor(box.width() - 5, box.height() / 2), QColor(255, 255, 192));
}

TEST(FrameTickInterval, LabelsAboutTenFrameNumbers) {
    // Pairs of frame count and expected tick interval; for example 17 frames gives 2 and 300 gives
    // 50.
    const std::pair<int, int> cases[] = {{1, 1}, {10, 1}, {17, 2}, {30, 5}, {100, 10}, {300, 50}};
    for (const auto& [frames, interval] : cases) {
        EXPECT_EQ(FrameTickInterval(frames), interval) << frames;
    }
}

class ChartScale : public Form1Test, public testing::WithParamInterface<int> {};

// Every point lies inside the plot, off its edges, for one frame as for 300.
TEST_P(ChartScale, KeepsEveryPointInsideThePlot) {
    const int frames = GetParam();
    SetText8(CurrentCycle(frames));
    ClickOption(3);
    const QChart* chart = MSChart1()->chart();
    const auto* x = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).at(0));
    const auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).at(0));
    // The x range must start below 1 and end above the last frame, but under frames + 1 + 2 %; for
    // 300 frames the maximum lies between 300 and 307.
    EXPECT_LT(x->min(), 1.0);
    EXPECT_GT(x->max(), frames);
    // A small margin: half a frame, or the room of a marker where frames crowd together.
    EXPECT_LT(x->max(), frames + 1.0 + 0.02 * frames);
    const double lowest = kBatteryCurrentOf00;
    // One frame holds only "00", two frames add "80", and from three on the cycle also reaches
    // "CC".
    const double highest = frames == 1   ? kBatteryCurrentOf00
                           : frames == 2 ? kBatteryCurrentOf80
                                         : kBatteryCurrentOfCC;
    EXPECT_LT(y->min(), lowest);
    EXPECT_GT(y->max(), highest);
    // A small margin: the data fill most of the plot's height.
    const double room = std::max(highest - lowest, std::fabs(lowest));
    EXPECT_GT(y->min(), lowest - 0.25 * room);
    EXPECT_LT(y->max(), highest + 0.25 * room);
}

INSTANTIATE_TEST_SUITE_P(Frames, ChartScale, testing::Values(1, 2, 300));

// Lays out and paints what is pending, as the event loop does between two events.
void PaintPending() {
    // Several rounds, so events posted while earlier ones are handled are processed as well.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class ChartMarkerRoom : public Form1Test, public testing::WithParamInterface<int> {};

// The markers at the plot's edges (first and last frame, highest and lowest value, a
// copy-error diamond among them) are drawn whole, not cut by the plot's border.
TEST_P(ChartMarkerRoom, LeavesEveryMarkerWholeInsideThePlot) {
    const int frames = GetParam();
    std::vector<std::string> lines;
    for (int j = 1; j <= frames; ++j) {
        FrameFields fields;
        // The first frame is lowest ("00"), the last is highest ("FF") and the rest are in
        // between. The copy error inserted at frames / 2 adds one more line.
        fields.current = j == frames ? "FF" : j == 1 ? "00" : "80";
        lines.push_back(FrameLine(fields));
    }
    FrameFields copyError;
    copyError.current = "T0";  // read as 0, the lowest value, and marked
    lines.insert(lines.begin() + frames / 2, FrameLine(copyError));
    SetText8(TextOf(lines));
    ClickOption(3);
    // Waits until the window is exposed so that the plot area has its laid-out size before the
    // markers are measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    PaintPending();

    QChart* chart = MSChart1()->chart();
    const QRectF plot = chart->plotArea();
    for (QAbstractSeries* series : chart->series()) {
        auto* xy = qobject_cast<QXYSeries*>(series);
        // Each marker's square around its mapped position must lie wholly inside the plot area.
        const qreal radius = xy->markerSize() / 2;
        for (const QPointF& point : xy->points()) {
            const QPointF at = chart->mapToPosition(point, xy);
            const QRectF marker(at - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
            EXPECT_TRUE(plot.contains(marker)) << point.x() << " " << point.y();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, ChartMarkerRoom, testing::Values(2, 30, 299));

// The chart view's pixels as the screen holds them, with no repaint of its own.
QImage OnScreen(QWidget* widget) {
    // Reads the screen's pixels at the widget's offset in its window, so the result is what was
    // painted before, unlike grab(), which repaints.
    const QPoint inWindow = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
        ->grabWindow(widget->window()->winId(), inWindow.x(), inWindow.y(), widget->width(),
                     widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int DifferingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int distance = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                                 std::abs(qBlue(p) - qBlue(q));
            // A pixel counts only when its summed RGB distance exceeds 48, so small colour
            // differences are tolerated.
            differing += distance > 48 ? 1 : 0;
        }
    }
    return differing;
}

// After the change, the screen shows what a full repaint shows: no marker of a dropped
// or moved point stays behind.
TEST_F(ChannelChart, LeavesNoGhostMarkersAfterFewerFramesOrAnotherChannel) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Each change starts from 30 painted frames on channel 3: first fewer frames, then another
    // channel.
    const std::vector<std::function<void()>> changes = {
        [this] { SetText8(CurrentCycle(6)); },
        [this] { ClickOption(2); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SetText8(CurrentCycle(30));
        ClickOption(3);
        PaintPending();
        changes[i]();
        PaintPending();
        QWidget* plot = MSChart1()->viewport();
        EXPECT_EQ(DifferingPixels(OnScreen(plot),
                                  plot->grab().toImage().convertToFormat(QImage::Format_RGB32)),
                  0)
            << i;
    }
}

}  // namespace
}  // namespace selvano
