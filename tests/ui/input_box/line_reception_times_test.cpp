/*
 * The same two checks as the line-origins tests, run against the line_reception_times header. A
 * block's reception time follows its text when a line is typed before it, and restamping a block
 * keeps only the latest time.
 */
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include "ui/input_box/line_reception_times.h"

namespace selvano {
namespace {

using namespace std::chrono;

constexpr ReceptionTime kHeard = sys_days{2026y / 11 / 14} + 18h + 37min + 2800ms;

TEST(LineReceptionTimes, AStampStaysWithItsLineWhileOtherLinesAreEdited) {
    QPlainTextEdit box;
    box.setPlainText("first\nheard\nlast");
    StampReceptionTime(box.document()->findBlockByNumber(1), kHeard);

    box.moveCursor(QTextCursor::Start);
    box.setFocus();
    QTest::keyClicks(&box, "typed line");
    // Return after the typed text splits the first block, so "heard" moves down to block 2.
    QTest::keyClick(&box, Qt::Key_Return);

    const QTextBlock heard = box.document()->findBlockByNumber(2);
    ASSERT_EQ(heard.text(), "heard");
    EXPECT_EQ(ReceptionTimeOf(heard), kHeard);
    EXPECT_EQ(ReceptionTimeOf(box.document()->findBlockByNumber(0)), std::nullopt);
    EXPECT_EQ(ReceptionTimeOf(box.document()->findBlockByNumber(3)), std::nullopt);
}

TEST(LineReceptionTimes, ANewStampReplacesTheOldOne) {
    QPlainTextEdit box;
    box.setPlainText("heard");
    StampReceptionTime(box.document()->firstBlock(), kHeard);
    // The second stamp wins; the two stamps are not kept side by side.
    StampReceptionTime(box.document()->firstBlock(), kHeard + 1s);
    EXPECT_EQ(ReceptionTimeOf(box.document()->firstBlock()), kHeard + 1s);
}

}  // namespace
}  // namespace selvano
