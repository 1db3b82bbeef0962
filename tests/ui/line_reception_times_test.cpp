/*
 * Checks that a reception time stamped on a text block stays with that block through edits to
 * other lines, that stamping again overwrites it, and that HandOnceForSharing returns true once
 * per stamped line for each distinct frame text. Each test builds a QPlainTextEdit, stamps a block
 * found by its number, edits through QTest key clicks or a QTextCursor, and then looks the blocks
 * up by number again, because typing a line break above a stamped line moves it down one block.
 */
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include "ui/line_reception_times.h"

namespace selvano {
namespace {

using namespace std::chrono;

// A fixed moment rather than the current time, so equality checks are exact; it carries an 800 ms
// part below the second.
constexpr ReceptionTime kHeard = sys_days{2026y / 11 / 14} + 18h + 37min + 2800ms;

TEST(LineReceptionTimes, AStampStaysWithItsLineWhileOtherLinesAreEdited) {
    QPlainTextEdit box;
    box.setPlainText("first\nheard\nlast");
    StampReceptionTime(box.document()->findBlockByNumber(1), kHeard);

    box.moveCursor(QTextCursor::Start);
    box.setFocus();
    QTest::keyClicks(&box, "typed line");
    // Return at the very start splits the first block, so "heard" moves from block 1 to block 2
    // and the document now has four blocks.
    QTest::keyClick(&box, Qt::Key_Return);

    const QTextBlock heard = box.document()->findBlockByNumber(2);
    ASSERT_EQ(heard.text(), "heard");
    EXPECT_EQ(ReceptionTimeOf(heard), kHeard);
    // Neither the new first line nor the untouched last line picked up the stamp.
    EXPECT_EQ(ReceptionTimeOf(box.document()->findBlockByNumber(0)), std::nullopt);
    EXPECT_EQ(ReceptionTimeOf(box.document()->findBlockByNumber(3)), std::nullopt);
}

TEST(LineReceptionTimes, ANewStampReplacesTheOldOne) {
    QPlainTextEdit box;
    box.setPlainText("heard");
    StampReceptionTime(box.document()->firstBlock(), kHeard);
    // The second stamp overwrites the first rather than being kept beside it.
    StampReceptionTime(box.document()->firstBlock(), kHeard + 1s);
    EXPECT_EQ(ReceptionTimeOf(box.document()->firstBlock()), kHeard + 1s);
}

// A line is handed on for sharing once while it reads as the same frame, whatever happens
// around it; edited into another frame, or stamped anew, it is handed on again.
TEST(LineReceptionTimes, AStampedLineIsHandedOnForSharingOncePerFrame) {
    const std::string frame = "SEL01CA87850001E330000305";
    // Differs from frame in a single character, so the same line later reads as another frame.
    const std::string edited = "SEL01CA87860001E330000305";
    QPlainTextEdit box;
    box.setPlainText(QString::fromStdString("typed\n" + frame));
    // Finds the line afresh at each use instead of holding one QTextBlock across the edits below.
    const auto heard = [&] { return box.document()->findBlockByNumber(1); };
    StampReceptionTime(heard(), kHeard);

    EXPECT_FALSE(HandOnceForSharing(box.document()->firstBlock(), "typed"));  // no stamp
    EXPECT_TRUE(HandOnceForSharing(heard(), frame));
    // The same stamped line with the same text has already been handed on.
    EXPECT_FALSE(HandOnceForSharing(heard(), frame));

    box.moveCursor(QTextCursor::Start);
    box.setFocus();
    // No line break is typed, so the stamped line stays block 1 and its text is unchanged.
    QTest::keyClicks(&box, "more ");
    ASSERT_EQ(heard().text().toStdString(), frame);
    EXPECT_FALSE(HandOnceForSharing(heard(), frame));

    QTextCursor cursor(heard());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // Replaces the line's whole text in place: the stamp survives, as the next line asserts, but
    // the new text counts as a new frame.
    cursor.insertText(QString::fromStdString(edited));
    ASSERT_EQ(ReceptionTimeOf(heard()), kHeard);
    EXPECT_TRUE(HandOnceForSharing(heard(), edited));
    EXPECT_FALSE(HandOnceForSharing(heard(), edited));

    // A fresh stamp makes the same text count as not yet handed on.
    StampReceptionTime(heard(), kHeard + 1s);
    EXPECT_TRUE(HandOnceForSharing(heard(), edited));
}

}  // namespace
}  // namespace selvano
