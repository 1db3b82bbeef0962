/*
 * Checks how frames with copy errors are flagged, where a field holds a letter in place of a digit
 * or hexadecimal number. In the value panel, the field's box takes kSuspectTextColour and a
 * tooltip that quotes the received text. On the chart, the frame's point appears among the suspect
 * points. Each test drives the form through the fixture: it opens the sample log or sets Text8,
 * moves HScroll1 to a frame position, or picks a channel with ClickOption. It then reads box
 * palettes, tooltips, chart points or grabbed pixels.
 */
#include <QChart>
#include <QImage>
#include <QLegend>
#include <QPalette>
#include <QScatterSeries>
#include <QScrollBar>

#include "beacon_lines.h"
#include "form1_fixture.h"
#include "ui/frames/copy_error_marks.h"

namespace selvano {
namespace {

using CopyErrorMarks = Form1Test;

// The sample tests rely on this log holding 30 frames, with copy errors in frames 8 and 20 as
// asserted below.
const QString kSampleLog = QStringLiteral(SELVANO_SAMPLE_LOG);

// Reads the colour set in the box's palette Text role rather than painted pixels;
// AMarkedBoxKeepsItsHighlight checks what is actually drawn.
QColor TextColour(const QLineEdit* box) {
    return box->palette().color(QPalette::Text);
}

class MarkedBoxes : public CopyErrorMarks {
  protected:
    // Box `suspect` red with the tooltip, every other box black without one.
    void ExpectOnlyMarked(int suspect, const QString& toolTip) const {
        // Covers all nine boxes, 0 to 8; passing -1 as suspect matches none, so every box must be
        // black with an empty tooltip.
        for (int k = 0; k < 9; ++k) {
            if (k == suspect) {
                EXPECT_EQ(TextColour(Text1(k)), kSuspectTextColour) << k;
                EXPECT_EQ(Text1(k)->toolTip(), toolTip) << k;
            } else {
                EXPECT_EQ(TextColour(Text1(k)), QColor(Qt::black)) << k;
                EXPECT_TRUE(Text1(k)->toolTip().isEmpty()) << k;
            }
        }
    }
};

TEST_F(MarkedBoxes, TheSamplesTwoCopyErrorsAreMarkedInTheirFrames) {
    form.OpenBeaconLog(kSampleLog);
    ASSERT_EQ(state.telemetry.FrameCount, 30);
    // Opening leaves a frame without copy errors on display, so nothing is marked yet.
    ExpectOnlyMarked(-1, {});

    HScroll1()->setValue(8);  // SEL01CA8T85...: the current was copied as "8T"
    ExpectOnlyMarked(3, R"(received "8T", not a hexadecimal number)");
    // The value is still the one the decoder reads: 8, the digits before the letter.
    EXPECT_EQ(Text1(3)->text(), WithSystemMark("-1952.61"));

    HScroll1()->setValue(20);  // ...790O01E498...: the time was copied as "0O01E498"
    ExpectOnlyMarked(5, R"(received "0O01E498", not a hexadecimal number)");
    // The time box shows 0, the value of the digit before the letter.
    EXPECT_EQ(Text1(5)->text(), "0");

    // Frame 21 has no copy error, so stepping onto it clears the mark left on box 5 by frame 20.
    HScroll1()->setValue(21);
    ExpectOnlyMarked(-1, {});
}

// One case: the name printed for it, a default frame with one field changed, the index of the box
// expected to be marked, and the expected tooltip.
struct SuspectField {
    const char* what;
    FrameFields fields;
    int channel;
    const char* toolTip;
};

// Lets the test runner name each parameter by its what text instead of dumping the struct's bytes.
void PrintTo(const SuspectField& c, std::ostream* os) {
    *os << c.what;
}

class EachField : public MarkedBoxes, public testing::WithParamInterface<SuspectField> {};

// The frame shown by the decode itself is marked too.
TEST_P(EachField, MarksTheBoxOfTheFieldWithALetterInIt) {
    const SuspectField& c = GetParam();
    // Decoding a one-line text shows that frame at once, so the mark must appear without touching
    // the scroll bar.
    SetText8(TextOf({FrameLine(c.fields)}));
    ExpectOnlyMarked(c.channel, QString::fromUtf8(c.toolTip));
}

// Starts from default FrameFields and applies one change, so each case differs from the valid
// default frame in exactly one field; capture-less lambdas convert to this function pointer.
FrameFields With(void (*change)(FrameFields&)) {
    FrameFields fields;
    change(fields);
    return fields;
}

// Single-character fields name a digit in the tooltip and longer ones a number; data type and mode
// accept decimal digits only, while fuse and status accept hexadecimal. Channels 3 and 5 are
// covered by the sample test above.
INSTANTIATE_TEST_SUITE_P(
    Fields, EachField,
    testing::Values(
        // A hexadecimal letter is no decimal digit.
        SuspectField{"data type", With([](FrameFields& f) { f.dataType = 'A'; }), 0,
                     R"(received "A", not a decimal digit)"},
        SuspectField{"mode", With([](FrameFields& f) { f.mode = 'T'; }), 1,
                     R"(received "T", not a decimal digit)"},
        SuspectField{"voltage", With([](FrameFields& f) { f.voltage = "CN"; }), 2,
                     R"(received "CN", not a hexadecimal number)"},
        SuspectField{"thermistor", With([](FrameFields& f) { f.thermistor = "T0"; }), 4,
                     R"(received "T0", not a hexadecimal number)"},
        SuspectField{"fuse", With([](FrameFields& f) { f.fuse = 'O'; }), 6,
                     R"(received "O", not a hexadecimal digit)"},
        SuspectField{"status", With([](FrameFields& f) { f.status = 'N'; }), 7,
                     R"(received "N", not a hexadecimal digit)"},
        SuspectField{"counter", With([](FrameFields& f) { f.counter = "O5"; }), 8,
                     R"(received "O5", not a hexadecimal number)"}));

// The highlight and the mark are two palette roles of the same box; both show.
TEST_F(MarkedBoxes, AMarkedBoxKeepsItsHighlight) {
    FrameFields copyError;
    copyError.thermistor = "8T";
    SetText8(TextOf({FrameLine(copyError)}));  // every decode highlights channel 4
    QLineEdit* box = Text1(4);
    // The Base role holds the highlight colour, while the Text role holds the mark.
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 255, 192));
    EXPECT_EQ(TextColour(box), kSuspectTextColour);

    const QImage image = box->grab().toImage();
    // A point near the right edge, halfway down, is expected to show the highlight background
    // rather than text.
    EXPECT_EQ(image.pixelColor(image.width() - 5, image.height() / 2), QColor(255, 255, 192));
    bool redText = false;
    // Searches the whole grab for any strongly red pixel; the loose thresholds also accept
    // antialiased edges of the red text.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            redText = redText || (pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 90);
        }
    }
    EXPECT_TRUE(redText);
}

TEST_F(CopyErrorMarks, ChartMarksTheFramesWhoseChartedFieldIsSuspect) {
    form.OpenBeaconLog(kSampleLog);
    // No temperature field of the sample is suspect.
    EXPECT_TRUE(SuspectChartPoints().isEmpty());

    // Channel 3 is the battery current; the chart holds one point per frame, so frame 8 is index
    // 7, with x equal to its frame number.
    ClickOption(3);
    const QList<QPointF> currents = ChartPoints();
    ASSERT_EQ(currents.size(), 30);
    EXPECT_EQ(SuspectChartPoints(), QList<QPointF>{currents[7]});
    // "8T" reads as 8: 1000 * (5 / 6) * (8 / 51 - 2.5).
    EXPECT_NEAR(currents[7].y(), -1952.6143790849676, 1e-9);
    EXPECT_EQ(currents[7].x(), 8);

    // Channel 5, the time: frame 20's point sits at x 20 with the value 0 that the decoder read.
    ClickOption(5);
    EXPECT_EQ(SuspectChartPoints(), (QList<QPointF>{QPointF(20, 0)}));  // "0O01E498" reads as 0

    // The voltage channel has no copy error in the sample, so no suspect point remains from the
    // previous channel.
    ClickOption(2);
    EXPECT_TRUE(SuspectChartPoints().isEmpty());
}

TEST_F(CopyErrorMarks, ChartMarkersDifferFromTheFramesOwnAndNoLegendShows) {
    form.OpenBeaconLog(kSampleLog);
    ClickOption(3);
    const QChart* chart = MSChart1()->chart();
    EXPECT_FALSE(chart->legend()->isVisible());
    for (QAbstractSeries* series : chart->series()) {
        // Any scatter series is taken to be the suspect markers; it must use a non-circle shape
        // and a red colour.
        if (auto* suspect = qobject_cast<QScatterSeries*>(series)) {
            EXPECT_NE(suspect->markerShape(), QScatterSeries::MarkerShapeCircle);
            EXPECT_GT(suspect->color().red(), 150);
            EXPECT_LT(suspect->color().green(), 90);
        }
    }
}

// The marker is drawn over the frame's own marker, not hidden under it.
TEST_F(CopyErrorMarks, ChartMarkerShowsOnScreen) {
    form.OpenBeaconLog(kSampleLog);
    ClickOption(3);
    QChartView* view = MSChart1();
    QChart* chart = view->chart();
    // Maps frame 8's point through the first series to chart coordinates, then to scene and view
    // pixels; a red centre there shows the suspect marker is painted over the frame's own marker.
    const QPointF inChart = chart->mapToPosition(ChartPoints()[7], chart->series().front());
    const QPoint inView = view->mapFromScene(chart->mapToScene(inChart));
    const QImage image = view->grab().toImage();
    const QColor centre = image.pixelColor(inView);
    EXPECT_GT(centre.red(), 150) << centre.name().toStdString();
    EXPECT_LT(centre.blue(), 90) << centre.name().toStdString();
}

}  // namespace
}  // namespace selvano
