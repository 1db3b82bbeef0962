/*
 * Tests what stays attached to a line of a QTextDocument: a reception time set with
 * StampReceptionTime, or a heard line's time, confidences and place in its recording set with
 * StampReceivedLine. A time follows its line when other lines are edited, and a second stamp
 * replaces the first. An edit of the stamped line itself drops the confidences and recording place
 * but keeps the time. LineOrigins returns one entry per block once any block has a stamp, and
 * returns nothing when none has one.
 */
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include "ui/input_box/line_origins.h"

namespace selvano {
namespace {

using namespace std::chrono;

constexpr ReceptionTime kHeard = sys_days{2026y / 11 / 14} + 18h + 37min + 2800ms;

// Typing and Return at the start push "heard" from block 1 to block 2, so the stamp must move with
// its text and not stay with the block number.
TEST(LineOrigins, AStampStaysWithItsLineWhileOtherLinesAreEdited) {
    QPlainTextEdit box;
    box.setPlainText("first\nheard\nlast");
    StampReceptionTime(box.document()->findBlockByNumber(1), kHeard);

    box.moveCursor(QTextCursor::Start);
    box.setFocus();
    QTest::keyClicks(&box, "typed line");
    QTest::keyClick(&box, Qt::Key_Return);

    const QTextBlock heard = box.document()->findBlockByNumber(2);
    ASSERT_EQ(heard.text(), "heard");
    EXPECT_EQ(ReceptionTimeOf(heard), kHeard);
    // Neither the new first line nor the untouched last line picks up the stamp.
    EXPECT_EQ(ReceptionTimeOf(box.document()->findBlockByNumber(0)), std::nullopt);
    EXPECT_EQ(ReceptionTimeOf(box.document()->findBlockByNumber(3)), std::nullopt);
}

TEST(LineOrigins, ANewStampReplacesTheOldOne) {
    QPlainTextEdit box;
    box.setPlainText("heard");
    StampReceptionTime(box.document()->firstBlock(), kHeard);
    StampReceptionTime(box.document()->firstBlock(), kHeard + 1s);
    EXPECT_EQ(ReceptionTimeOf(box.document()->firstBlock()), kHeard + 1s);
}

// A heard line's place in its recording and its confidences describe the text as it was
// heard: an edit of the line drops them and keeps its reception time.
TEST(LineOrigins, AnEditedLineKeepsItsTimeButNotHowItWasHeard) {
    QPlainTextEdit box;
    box.setPlainText("typed\nSEL01\nHK");
    // Five confidences for the five characters of "SEL01", and a place in its recording.
    StampReceivedLine(box.document()->findBlockByNumber(1),
                      {.text = "SEL01",
                       .time = kHeard,
                       .confidence = {0.9F, 0.8F, 0.7F, 0.6F, 0.5F},
                       .recordingSeconds = 12.5});
    StampReceivedLine(box.document()->findBlockByNumber(2), {.text = "HK"});  // nothing to keep

    // Block 0 was never stamped yet still has an entry, so the entries line up with the block
    // numbers.
    std::vector<LineOrigin> origins = LineOrigins(*box.document());
    ASSERT_EQ(origins.size(), 3u);
    EXPECT_EQ(origins[0].receivedUtc, std::nullopt);
    EXPECT_EQ(origins[1].receivedUtc, kHeard);
    EXPECT_EQ(origins[1].recordingSeconds, 12.5);
    ASSERT_EQ(origins[1].confidence.size(), 5u);
    EXPECT_EQ(origins[1].confidence[4], 0.5F);
    EXPECT_EQ(origins[2].receivedUtc, std::nullopt);
    EXPECT_TRUE(origins[2].confidence.empty());

    QTextCursor end(box.document()->findBlockByNumber(1));
    end.movePosition(QTextCursor::EndOfBlock);
    end.insertText("X");
    origins = LineOrigins(*box.document());
    ASSERT_EQ(origins.size(), 3u);
    EXPECT_EQ(origins[1].receivedUtc, kHeard);
    EXPECT_EQ(origins[1].recordingSeconds, std::nullopt);
    EXPECT_TRUE(origins[1].confidence.empty());
}

// With no stamp on any line, the result is empty rather than one blank entry per line.
TEST(LineOrigins, NoneWhenNoLineCarriesOne) {
    QPlainTextEdit box;
    box.setPlainText("typed\nlines");
    EXPECT_TRUE(LineOrigins(*box.document()).empty());
}

}  // namespace
}  // namespace selvano
