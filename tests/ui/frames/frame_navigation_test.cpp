#include <QScrollBar>
#include <QTest>

#include "beacon_lines.h"
#include "form1_fixture.h"
#include "ui/frames/frame_navigation.h"

namespace selvano {
namespace {

using Navigation = Form1Test;

TEST(IndicatorText, IsHashPositionSlashCount) {
    EXPECT_EQ(IndicatorText(3, 25), "#3 / 25");
    EXPECT_EQ(IndicatorText(0, 0), "#0 / 0");
    EXPECT_EQ(IndicatorText(-2, 300), "#-2 / 300");
}

TEST_F(Navigation, BeforeTheFirstDecodeTheScrollBarCannotMove) {
    EXPECT_FALSE(HScroll1()->isEnabled());
    QTest::keyClick(HScroll1(), Qt::Key_Right);
    EXPECT_EQ(HScroll1()->value(), 1);
    EXPECT_TRUE(Text2()->text().isEmpty());
}

TEST_F(Navigation, StepsFrameByFrameAndLeavesTheChartAlone) {
    SetText8(TextOf(CountedFrames(25)));
    HScroll1()->setValue(3);
    EXPECT_EQ(Text1(8)->text(), "3");
    const QList<QPointF> chartBefore = ChartPoints();

    HScroll1()->setFocus();
    QTest::keyClick(HScroll1(), Qt::Key_Right);
    EXPECT_EQ(HScroll1()->value(), 4);
    EXPECT_EQ(Text2()->text(), "#4 / 25");
    EXPECT_EQ(Text1(8)->text(), "4");
    EXPECT_EQ(ChartPoints(), chartBefore);
    EXPECT_TRUE(Option1(4)->isChecked());

    // One page is one frame.
    HScroll1()->triggerAction(QScrollBar::SliderPageStepAdd);
    EXPECT_EQ(Text2()->text(), "#5 / 25");
}

TEST_F(Navigation, ShorterTextMovesThePositionToItsLastFrame) {
    SetText8(TextOf(CountedFrames(25)));
    HScroll1()->setValue(20);
    EXPECT_EQ(Text1(8)->text(), "20");

    SetText8(TextOf(CountedFrames(10)));
    EXPECT_EQ(HScroll1()->maximum(), 10);
    EXPECT_EQ(HScroll1()->value(), 10);
    EXPECT_EQ(Text2()->text(), "#10 / 10");
    EXPECT_EQ(Text1(8)->text(), "10");
}

TEST_F(Navigation, EmptyTextLeavesThePositionAtOneShowingWhatFrameOneHolds) {
    SetText8(TextOf(CountedFrames(5)));
    HScroll1()->setValue(4);

    SetText8("");
    EXPECT_EQ(state.telemetry.FrameCount, 0);
    EXPECT_TRUE(HScroll1()->isEnabled());
    EXPECT_EQ(HScroll1()->minimum(), 1);
    EXPECT_EQ(HScroll1()->maximum(), 1);
    EXPECT_EQ(HScroll1()->value(), 1);
    EXPECT_EQ(Text2()->text(), "#1 / 0");
    EXPECT_EQ(Text1(8)->text(), "1");  // the frame of the earlier text
}

// The box shows its whole text, "#" and every digit, at any position of the longest text:
// a line edit keeps 2 pixels of its contents' width clear at either side of its text.
TEST_F(Navigation, ThePositionBoxShowsTheWholeTextUpToThreeHundredFrames) {
    SetText8(TextOf(CountedFrames(300)));
    for (const int position : {1, 99, 100, 123, 288, 300}) {
        HScroll1()->setValue(position);
        const QString text = Text2()->text();
        ASSERT_EQ(text, IndicatorText(position, 300));
        const int room = Text2()->contentsRect().width() - Text2()->textMargins().left() -
                         Text2()->textMargins().right() - 4;
        EXPECT_LE(Text2()->fontMetrics().horizontalAdvance(text), room)
            << text.toStdString() << " in " << Text2()->font().toString().toStdString();
    }
    // Readable still: the size of its neighbours' text, narrowed at most to condensed.
    EXPECT_EQ(Text2()->font().pointSizeF(), Text1(0)->font().pointSizeF());
    EXPECT_GE(Text2()->font().stretch(), static_cast<int>(QFont::Condensed));
}

}  // namespace
}  // namespace selvano
