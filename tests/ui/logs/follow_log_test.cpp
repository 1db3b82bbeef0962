#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "beacon_lines.h"
#include "form1_fixture.h"
#include "test_files.h"
#include "ui/logs/log_follow_controller.h"

namespace selvano {
namespace {

class FollowLog : public Form1Test {
  protected:
    FollowLog() { EXPECT_TRUE(folder.isValid()); }

    QAction* FollowItem() const { return Control<QAction>(QStringLiteral("MenuFileFollow")); }

    // The operator chooses File > Follow log... and picks path in the dialog.
    void ChooseToFollow(const QString& path) {
        fileDialogs.answers.push_back(path);
        FollowItem()->trigger();
    }

    // One look at the file, as the timer takes it.
    void Poll() const {
        Control<LogFollowController>(QStringLiteral("LogFollowController"))->Poll();
    }

    bool Following() const {
        return Control<LogFollowController>(QStringLiteral("LogFollowController"))->IsFollowing();
    }

    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("live.log"));
};

TEST_F(FollowLog, StartsWithTheFilesTextAtTheNewestFrame) {
    SetText8("typed before\n");
    WriteFile(log, TextOf({"de SELVANO2 hk", FrameWithCounter(1), FrameWithCounter(2),
                           FrameWithCounter(3)}));
    ChooseToFollow(log);

    ASSERT_EQ(fileDialogs.shown.size(), 1u);
    EXPECT_EQ(fileDialogs.shown.front().title, "Follow beacon log");
    EXPECT_TRUE(messageBoxes.shown.empty());
    EXPECT_TRUE(FollowItem()->isChecked());
    EXPECT_TRUE(Following());
    EXPECT_EQ(Label1()->text(), "Following live.log");
    EXPECT_EQ(Text8()->blockCount(), 5);
    EXPECT_EQ(Text8()->document()->firstBlock().text(), "de SELVANO2 hk");
    EXPECT_EQ(state.telemetry.FrameCount, 3);
    EXPECT_EQ(Text2()->text(), "#3 / 3");
    EXPECT_EQ(Text1(8)->text(), "3");
}

TEST_F(FollowLog, AppendsWhatTheFileGainsOnceAPollAPartialLineIncluded) {
    WriteFile(log, TextOf({FrameWithCounter(1)}));
    ChooseToFollow(log);
    QSignalSpy changes(Text8(), &QPlainTextEdit::textChanged);

    Poll();  // nothing new
    EXPECT_EQ(changes.count(), 0);

    const std::string third = FrameWithCounter(3);
    AppendToFile(log, "qrm\r\n" + FrameWithCounter(2) + "\r\n" + third.substr(0, 10));
    Poll();
    EXPECT_EQ(changes.count(), 1);  // three lines, one decode
    EXPECT_EQ(state.telemetry.FrameCount, 2);
    EXPECT_EQ(Text8()->document()->lastBlock().text().toStdString(), third.substr(0, 10));

    // The rest of the line, and a CR whose LF comes with the next look.
    AppendToFile(log, third.substr(10) + "\r");
    Poll();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(state.telemetry.FrameCount, 3);
    EXPECT_EQ(Text1(8)->text(), "3");
    AppendToFile(log, "\n" + FrameWithCounter(4) + "\r\n");
    Poll();
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(state.telemetry.FrameCount, 4);

    // The box holds the file's lines, no more and no fewer.
    const QString expected =
        QString::fromStdString(FrameWithCounter(1) + "\nqrm\n" + FrameWithCounter(2) + "\n" +
                               third + "\n" + FrameWithCounter(4) + "\n");
    EXPECT_EQ(Text8()->toPlainText(), expected);
}

TEST_F(FollowLog, ACharacterSplitBetweenTwoLooksArrivesWhole) {
    WriteFile(log, "de QQ0QQ ");
    ChooseToFollow(log);
    const std::string e = "\xC3\xA9";  // U+00E9 in UTF-8
    AppendToFile(log, "73 " + e.substr(0, 1));
    Poll();
    AppendToFile(log, e.substr(1) + "\n");
    Poll();
    EXPECT_EQ(Text8()->toPlainText(), QStringLiteral("de QQ0QQ 73 \u00E9\n"));
}

TEST_F(FollowLog, TheNewestFrameIsShownOnlyWhenThePositionWasOnTheLastOne) {
    WriteFile(log, TextOf(CountedFrames(3)));
    ChooseToFollow(log);
    ASSERT_EQ(HScroll1()->value(), 3);

    AppendToFile(log, TextOf({FrameWithCounter(4), FrameWithCounter(5)}));
    Poll();
    EXPECT_EQ(HScroll1()->value(), 5);
    EXPECT_EQ(Text2()->text(), "#5 / 5");
    EXPECT_EQ(Text1(8)->text(), "5");

    HScroll1()->setValue(2);
    AppendToFile(log, TextOf({FrameWithCounter(6)}));
    Poll();
    EXPECT_EQ(HScroll1()->value(), 2);
    EXPECT_EQ(Text2()->text(), "#2 / 6");
    EXPECT_EQ(Text1(8)->text(), "2");
}

// A followed log outgrows the frame store: what the store holds moves on with it, so the
// newest frame is always there to see, and the navigation reaches no further than the store.
TEST_F(FollowLog, PastTheStoresFramesTheNewestAreShownAndCounted) {
    WriteFile(log, TextOf(CountedFrames(299)));
    ChooseToFollow(log);
    ASSERT_EQ(Text2()->text(), "#299 / 299");

    AppendToFile(
        log, TextOf({FrameWithCounter(300), FrameWithCounter(301), "qrm", FrameWithCounter(302)}));
    Poll();
    EXPECT_EQ(state.telemetry.FrameCount, 300);
    EXPECT_EQ(HScroll1()->maximum(), 300);
    EXPECT_EQ(Text2()->text(), "#300 / 300");
    EXPECT_EQ(Text1(8)->text(), QString::number(302 % 256));
    EXPECT_EQ(state.telemetry.Frames.Find(1)->RawText, FrameWithCounter(3));
    EXPECT_EQ(Label1()->text(), "Only the newest 300 of 302 frames are shown");

    // An operator looking at an older frame stays on it while frames fall off the start.
    HScroll1()->setValue(100);  // frame 102 of the log
    ASSERT_EQ(Text1(8)->text(), "102");
    AppendToFile(log, TextOf({FrameWithCounter(303), FrameWithCounter(304)}));
    Poll();
    EXPECT_EQ(Text2()->text(), "#98 / 300");
    EXPECT_EQ(Text1(8)->text(), "102");
    EXPECT_EQ(Label1()->text(), "Only the newest 300 of 304 frames are shown");

    // Back on the last frame, it follows the newest again.
    HScroll1()->setValue(300);
    AppendToFile(log, TextOf({FrameWithCounter(305)}));
    Poll();
    EXPECT_EQ(Text2()->text(), "#300 / 300");
    EXPECT_EQ(Text1(8)->text(), QString::number(305 % 256));
}

TEST_F(FollowLog, FramesOfAnEmptyLogAreShownAsTheyArrive) {
    WriteFile(log, "");
    ChooseToFollow(log);
    EXPECT_TRUE(Following());
    EXPECT_TRUE(Text8()->toPlainText().isEmpty());

    AppendToFile(log, TextOf(CountedFrames(2)));
    Poll();
    EXPECT_EQ(Text2()->text(), "#2 / 2");
    EXPECT_EQ(Text1(8)->text(), "2");
}

TEST_F(FollowLog, TheOperatorsCursorSelectionAndEditsStay) {
    WriteFile(log, TextOf(CountedFrames(2)));
    ChooseToFollow(log);

    // A selection in the middle, then a cursor at the very end, where the new text goes.
    for (const bool atTheEnd : {false, true}) {
        const int end = Text8()->document()->characterCount() - 1;
        const int anchor = atTheEnd ? end : 3;
        const int position = atTheEnd ? end : 9;
        QTextCursor cursor(Text8()->document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        Text8()->setTextCursor(cursor);
        AppendToFile(log, TextOf({FrameWithCounter(7)}));
        Poll();
        EXPECT_EQ(Text8()->textCursor().anchor(), anchor);
        EXPECT_EQ(Text8()->textCursor().position(), position);
    }

    // The operator types while the log grows; both stay.
    Text8()->setFocus();
    Text8()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(Text8(), "de QQ0QQ ");
    AppendToFile(log, TextOf({FrameWithCounter(8)}));
    Poll();
    EXPECT_TRUE(Text8()->toPlainText().startsWith("de QQ0QQ " +
                                                  QString::fromStdString(FrameWithCounter(1))));
    EXPECT_TRUE(
        Text8()->toPlainText().endsWith(QString::fromStdString(FrameWithCounter(8)) + "\n"));
    EXPECT_EQ(state.telemetry.FrameCount, 4);  // the first line is no frame any more
}

TEST_F(FollowLog, TheInputBoxKeepsShowingItsEndUnlessScrolledAway) {
    WriteFile(log, TextOf(CountedFrames(20)));
    ChooseToFollow(log);
    QScrollBar* lines = Text8()->verticalScrollBar();
    ASSERT_GT(lines->maximum(), 0);
    EXPECT_EQ(lines->value(), lines->maximum());

    AppendToFile(log, TextOf(CountedFrames(5)));
    Poll();
    EXPECT_EQ(lines->value(), lines->maximum());

    lines->setValue(3);
    AppendToFile(log, TextOf(CountedFrames(5)));
    Poll();
    EXPECT_EQ(lines->value(), 3);
}

struct StartOver {
    const char* what;
    bool replaced;  // a new file under the same name, rather than the file cut short
};

void PrintTo(const StartOver& c, std::ostream* os) {
    *os << c.what;
}

class FileStartingOver : public FollowLog, public testing::WithParamInterface<StartOver> {};

// Nothing the operator saw goes away: the file's new text follows it, on a line of its own.
TEST_P(FileStartingOver, IsAppendedFromItsBeginning) {
    const std::string partial = FrameWithCounter(3).substr(0, 12);
    WriteFile(log, TextOf(CountedFrames(2)) + partial);
    ChooseToFollow(log);

    const std::string restart = TextOf({FrameWithCounter(9)});
    if (GetParam().replaced) {
        const QString other = folder.filePath("rotated.log");
        WriteFile(other, restart + restart + restart + restart);  // longer than before
        ASSERT_TRUE(QFile::remove(log));
        ASSERT_TRUE(QFile::rename(other, log));
    } else {
        WriteFile(log, restart);
    }
    Poll();

    EXPECT_EQ(Label1()->text(), "live.log started over; following it from its beginning");
    EXPECT_TRUE(Following());
    EXPECT_TRUE(FollowItem()->isChecked());
    const int restartedFrames = GetParam().replaced ? 4 : 1;
    EXPECT_EQ(state.telemetry.FrameCount, 2 + restartedFrames);
    const QString before = QString::fromStdString(TextOf(CountedFrames(2)) + partial + "\n");
    EXPECT_TRUE(Text8()->toPlainText().startsWith(before + QString::fromStdString(restart)))
        << Text8()->toPlainText().toStdString();
    EXPECT_EQ(Text2()->text(), QStringLiteral("#%1 / %1").arg(2 + restartedFrames));

    // And it is followed on from there.
    AppendToFile(log, TextOf({FrameWithCounter(10)}));
    Poll();
    EXPECT_EQ(state.telemetry.FrameCount, 3 + restartedFrames);
    EXPECT_EQ(Text1(8)->text(), "10");
}

INSTANTIATE_TEST_SUITE_P(Ways, FileStartingOver,
                         testing::Values(StartOver{"cut short", false},
                                         StartOver{"replaced", true}));

// A decoder program that rotates its log renames it away and starts a new one: the lines
// written to the old file just before come first, all in the same look.
TEST_F(FollowLog, ALogRenamedAwayIsReadToItsEndBeforeTheNewOne) {
    WriteFile(log, TextOf(CountedFrames(2)));
    ChooseToFollow(log);
    QSignalSpy changes(Text8(), &QPlainTextEdit::textChanged);

    AppendToFile(log, TextOf({FrameWithCounter(3)}));
    ASSERT_TRUE(QFile::rename(log, log + ".1"));
    WriteFile(log, TextOf({FrameWithCounter(9)}));
    Poll();

    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(Label1()->text(), "live.log started over; following it from its beginning");
    EXPECT_EQ(Text8()->toPlainText().toStdString(),
              TextOf(CountedFrames(2)) + TextOf({FrameWithCounter(3), FrameWithCounter(9)}));
    EXPECT_EQ(state.telemetry.FrameCount, 4);
    EXPECT_EQ(Text1(8)->text(), "9");
}

TEST_F(FollowLog, AFileThatDisappearsStopsTheFollowing) {
    WriteFile(log, TextOf(CountedFrames(2)));
    ChooseToFollow(log);
    const QString text = Text8()->toPlainText();

    ASSERT_TRUE(QFile::remove(log));
    Poll();
    EXPECT_FALSE(Following());
    EXPECT_FALSE(FollowItem()->isChecked());
    EXPECT_EQ(Label1()->text(), "Stopped following live.log: No such file or directory");
    EXPECT_EQ(Text8()->toPlainText(), text);
    EXPECT_EQ(state.telemetry.FrameCount, 2);

    // A file of that name that comes back is not followed any more.
    WriteFile(log, TextOf(CountedFrames(5)));
    Poll();
    EXPECT_EQ(Text8()->toPlainText(), text);
}

TEST_F(FollowLog, UncheckingStopsIt) {
    WriteFile(log, TextOf(CountedFrames(2)));
    ChooseToFollow(log);
    FollowItem()->trigger();
    EXPECT_FALSE(FollowItem()->isChecked());
    EXPECT_FALSE(Following());
    EXPECT_TRUE(Label1()->text().isEmpty());

    AppendToFile(log, TextOf({FrameWithCounter(3)}));
    Poll();
    EXPECT_EQ(state.telemetry.FrameCount, 2);
    EXPECT_EQ(fileDialogs.shown.size(), 1u);  // unchecking asks for nothing
}

TEST_F(FollowLog, OpeningALogStopsTheFollowing) {
    WriteFile(log, TextOf(CountedFrames(2)));
    ChooseToFollow(log);
    const QString other = folder.filePath("other.txt");
    WriteFile(other, TextOf(CountedFrames(7)));
    fileDialogs.answers.push_back(other);
    Control<QAction>("MenuFileOpen")->trigger();

    EXPECT_FALSE(Following());
    EXPECT_FALSE(FollowItem()->isChecked());
    EXPECT_TRUE(Label1()->text().isEmpty());
    EXPECT_EQ(state.telemetry.FrameCount, 7);
    AppendToFile(log, TextOf({FrameWithCounter(3)}));
    Poll();
    EXPECT_EQ(state.telemetry.FrameCount, 7);
}

TEST_F(FollowLog, NoFileChosenOrNoneReadableLeavesTheItemUnchecked) {
    SetText8(TextOf(CountedFrames(2)));
    FollowItem()->trigger();  // the dialog is cancelled
    EXPECT_FALSE(FollowItem()->isChecked());
    EXPECT_FALSE(Following());
    EXPECT_TRUE(messageBoxes.shown.empty());

    const QString missing = folder.filePath("missing.log");
    ChooseToFollow(missing);
    EXPECT_FALSE(FollowItem()->isChecked());
    EXPECT_FALSE(Following());
    ASSERT_EQ(messageBoxes.shown.size(), 1u);
    EXPECT_EQ(messageBoxes.shown.front().icon, "warning");
    EXPECT_EQ(messageBoxes.shown.front().text,
              "The file \"" + QDir::toNativeSeparators(missing) +
                  "\" could not be read: No such file or directory.");
    EXPECT_EQ(state.telemetry.FrameCount, 2);
    EXPECT_TRUE(Label1()->text().isEmpty());
}

// The one test that lets the timer run: it takes its looks at the file by itself.
TEST_F(FollowLog, TheTimerLooksAtTheFileByItself) {
    WriteFile(log, TextOf(CountedFrames(1)));
    ChooseToFollow(log);
    AppendToFile(log, TextOf({FrameWithCounter(2)}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return state.telemetry.FrameCount == 2; }, 5000));
}

}  // namespace
}  // namespace selvano
