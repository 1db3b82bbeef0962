#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "beacon_lines.h"
#include "form1_fixture.h"

namespace selvano {
namespace {

using InputBox = Form1Test;

TEST_F(InputBox, TypingDecodesOnEveryKeystroke) {
    const std::string line = FrameWithCounter(42);
    Text8()->setFocus();
    QTest::keyClicks(Text8(), QString::fromStdString(line.substr(0, 24)));
    EXPECT_EQ(state.telemetry.FrameCount, 0);
    EXPECT_EQ(Text2()->text(), "#1 / 0");
    EXPECT_TRUE(HScroll1()->isEnabled());

    QTest::keyClicks(Text8(), QString::fromStdString(line.substr(24)));
    EXPECT_EQ(state.telemetry.FrameCount, 1);
    EXPECT_EQ(Text2()->text(), "#1 / 1");
    EXPECT_EQ(Text1(8)->text(), "42");

    QTest::keyClick(Text8(), Qt::Key_Return);
    QTest::keyClicks(Text8(), QString::fromStdString(FrameWithCounter(43)));
    EXPECT_EQ(state.telemetry.FrameCount, 2);
    EXPECT_EQ(Text2()->text(), "#1 / 2");
}

TEST_F(InputBox, ALineBrokenWithShiftReturnIsTwoLines) {
    Text8()->setFocus();
    QTest::keyClicks(Text8(), QString::fromStdString(FrameWithCounter(1)));
    QTest::keyClick(Text8(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(Text8(), QString::fromStdString(FrameWithCounter(2)));
    EXPECT_EQ(state.telemetry.FrameCount, 2);
}

struct PastedText {
    const char* lineEnd;
    const char* what;
};

void PrintTo(const PastedText& pasted, std::ostream* os) {
    *os << pasted.what;
}

class Pasting : public Form1Test, public testing::WithParamInterface<PastedText> {};

// A text box keeps lines, not line ends: every kind of line end pasted separates lines.
TEST_P(Pasting, DecodesThePastedTextLineByLine) {
    const std::string lineEnd = GetParam().lineEnd;
    const std::string text =
        "de SELVANO2 hk" + lineEnd + FrameWithCounter(5) + lineEnd + FrameWithCounter(6) + lineEnd;
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    Text8()->setFocus();
    QTest::keySequence(Text8(), QKeySequence::Paste);
    EXPECT_EQ(state.telemetry.FrameCount, 2);
    EXPECT_EQ(state.telemetry.Frames.Find(2)->RawText, FrameWithCounter(6));
    EXPECT_EQ(Text8()->blockCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, Pasting,
                         testing::Values(PastedText{"\r\n", "CR LF"}, PastedText{"\n", "LF"},
                                         PastedText{"\r", "CR"}));

TEST_F(InputBox, PastingIntoATextAddsToIt) {
    SetText8(TextOf({FrameWithCounter(1)}));
    QGuiApplication::clipboard()->setText(QString::fromStdString(FrameWithCounter(2)));
    Text8()->moveCursor(QTextCursor::End);
    QTest::keySequence(Text8(), QKeySequence::Paste);
    EXPECT_EQ(state.telemetry.FrameCount, 2);
    EXPECT_EQ(Text1(8)->text(), "1");
}

// A drop reaches the innermost widget under the pointer that accepts drops, or an
// ancestor of it that does; no widget from the input box out to the window's inner area
// does, and the window itself takes only a dropped file (see log_drop_test.cpp).
TEST_F(InputBox, RefusesDrops) {
    for (const QWidget* widget = Text8()->viewport(); widget != &form;
         widget = widget->parentWidget()) {
        EXPECT_FALSE(widget->acceptDrops()) << widget->objectName().toStdString();
    }
}

}  // namespace
}  // namespace selvano
