// Logs as CW decoder programs write them, opened and followed in the window: the frames
// inside their running text go into the input box on lines of their own, dated.
#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>

#include <string>
#include <vector>

#include "beacon_lines.h"
#include "common/running_text_logs.h"
#include "form1_fixture.h"
#include "test_files.h"
#include "ui/input_box/line_origins.h"
#include "ui/logs/log_follow_controller.h"

namespace selvano {
namespace {

using testing_support::kDailyLog;
using testing_support::kRunningText;

// The hint ends the status message both when an opened log has no frame line and while a followed
// one has none yet.
const QString kHint = QStringLiteral(
    "a frame line holds 25 letters and digits, such as SEL01CA87850001E330000305, on a line "
    "of its own or between spaces");

class RunningTextLog : public Form1Test {
  protected:
    RunningTextLog() { EXPECT_TRUE(folder.isValid()); }

    // Queues path as the dialog's answer and triggers the named action; it is used for Open,
    // Follow and Export CSV.
    void Choose(const char* item, const QString& path) {
        fileDialogs.answers.push_back(path);
        Control<QAction>(QString::fromLatin1(item))->trigger();
    }

    // Calls the controller's Poll directly, so each test decides when the file is looked at
    // instead of waiting on the timer.
    void Poll() const {
        Control<LogFollowController>(QStringLiteral("LogFollowController"))->Poll();
    }

    // The status line's message in full: a long one shows whole in the line's tooltip.
    QString Status() const {
        // With no tooltip the label's own text is the whole message, including an empty status.
        return Label1()->toolTip().isEmpty() ? Label1()->text() : Label1()->toolTip();
    }

    // The text and reception time of every line of the box, "text | time".
    std::vector<std::string> DatedLines() const {
        std::vector<std::string> lines;
        for (QTextBlock block = Text8()->document()->begin(); block.isValid();
             block = block.next()) {
            // Lines without a reception time get no " | " suffix; the block after the final
            // newline shows as "".
            const auto time = ReceptionTimeOf(block);
            lines.push_back(block.text().toStdString() +
                            (time ? " | " + FormatReceptionTime(*time) : ""));
        }
        return lines;
    }

    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("daily.log"));
};

TEST_F(RunningTextLog, OpenPutsEachFrameOnALineDatedByTheLog) {
    WriteFile(log, kDailyLog);
    Choose("MenuFileOpen", log);
    // Each frame is lifted out of its header line onto a line of its own and dated from that
    // header's stamp. A stamp without seconds gives :00.000. The header keeps its prefix and any
    // words left around the frames. Five lines carry a time, matching the five frames counted.
    EXPECT_EQ(DatedLines(), (std::vector<std::string>{
                                "RX (2026-11-14 18:37Z): de SELVANO2 SELVANO2 hk",
                                "RX (2026-11-14 18:37Z):",
                                "SEL01C9868C0001E25E00031F | 2026-11-14T18:37:00.000Z",
                                "SEL01C9878B0001E27C00031F | 2026-11-14T18:37:00.000Z",
                                "RX (2026-11-14 18:38:30Z): qsb k",
                                "SEL01C9888A0001E29A00031F | 2026-11-14T18:38:30.000Z",
                                "SEL01C989890001E2B8000318 | 2026-11-14T18:38:30.000Z",
                                "TX (2026-11-14 18:39Z): tnx 73",
                                "RX (2026-11-14 18:40Z):",
                                "sel01ca8t850001e330000305 | 2026-11-14T18:40:00.000Z",
                                "",
                            }));
    EXPECT_EQ(state.telemetry.FrameCount, 5);
    EXPECT_EQ(Status(), "");
}

TEST_F(RunningTextLog, ExportCsvFillsReceivedUtcFromTheStamps) {
    WriteFile(log, kRunningText);
    form.OpenBeaconLog(log);
    const QString out = folder.filePath(QStringLiteral("frames.csv"));
    Choose("MenuFileExportCsv", out);

    std::vector<std::string> received;
    const std::string csv = ReadFile(out);
    // The scan starts after the first newline to skip the header row. From each row it takes the
    // text between the last two commas.
    for (std::size_t start = csv.find('\n') + 1; start < csv.size();) {
        const std::size_t end = csv.find('\n', start);
        const std::string row = csv.substr(start, end - start);
        // received_utc is the second last column; the last, lowest_confidence, is empty.
        const std::size_t last = row.rfind(',');
        received.push_back(
            row.substr(row.rfind(',', last - 1) + 1, last - row.rfind(',', last - 1) - 1));
        start = end + 1;
    }
    // The last row's received_utc stays empty, so only three of the four frames get a stamp.
    EXPECT_EQ(received,
              (std::vector<std::string>{"2026-11-14T18:41:05.000Z", "2026-11-14T18:41:05.000Z",
                                        "2026-11-14T18:41:05.000Z", ""}));
    EXPECT_EQ(Label1()->text(), "4 frames exported to frames.csv");
}

// A log with no running-text stamps goes in line for line, blank line and spaced lowercase frame
// included; three frame lines are counted.
TEST_F(RunningTextLog, APlainLogGoesInAsItIs) {
    const std::string plain = TextOf({"de SELVANO2 hk", "", FrameWithCounter(1),
                                      "  sel01 cb8880 0001e3c6 000317  ", FrameWithCounter(2)});
    WriteFile(log, plain);
    form.OpenBeaconLog(log);
    EXPECT_EQ(Text8()->toPlainText().toStdString(), plain);
    EXPECT_EQ(state.telemetry.FrameCount, 3);
}

// The message names the file and adds the hint; any edit of the box, here one that adds a frame,
// clears it.
TEST_F(RunningTextLog, TextWithoutFrameLinesIsToldInTheStatusLineUntilAnEdit) {
    WriteFile(log, "RX (2026-11-14 18:37Z): cq cq de QQ0QQ\n");
    form.OpenBeaconLog(log);
    EXPECT_EQ(Status(), "No frame line in daily.log: " + kHint);
    SetText8(FrameWithCounter(1));
    EXPECT_EQ(Status(), "");

    // A log of only blank or whitespace lines gets no message.
    WriteFile(log, "\n \n");  // nothing to say about a blank log
    form.OpenBeaconLog(log);
    EXPECT_EQ(Status(), "");
}

// Frames a decoder broke up are put back together, and the status line says how many.
TEST_F(RunningTextLog, FramesPutBackTogetherAreCountedInTheStatusLine) {
    // The frame is split at 11 characters with a space between, inside a stamped line. It is
    // counted once, and the status reports one rejoined frame.
    const std::string frame = FrameWithCounter(1);
    WriteFile(
        log, "RX (2026-11-14 18:37Z): hk " + frame.substr(0, 11) + " " + frame.substr(11) + " k\n");
    form.OpenBeaconLog(log);
    EXPECT_EQ(state.telemetry.FrameCount, 1);
    EXPECT_EQ(Status(), "daily.log: 1 frame was put back together");

    const std::string second = FrameWithCounter(2);
    WriteFile(log, "");
    Choose("MenuFileFollow", log);
    // When following, the split crosses a newline, so the frame is rejoined from two lines of one
    // look. The status keeps its Following prefix and adds the count.
    AppendToFile(log, "RX (2026-11-14 18:38Z): hk " + second.substr(0, 12) + "\n" +
                          second.substr(12) + " k\n");
    Poll();
    EXPECT_EQ(state.telemetry.FrameCount, 1);
    EXPECT_EQ(Status(), "Following daily.log; 1 frame was put back together");
}

// Typed text is not split or dated: the box keeps the log character for character and finds no
// frame in it.
TEST_F(RunningTextLog, TypedTextKeepsTheFrameLineRule) {
    SetText8(kDailyLog);
    EXPECT_EQ(state.telemetry.FrameCount, 0);
    EXPECT_EQ(Text8()->toPlainText().toStdString(), kDailyLog);
}

// The first line is complete and yields two frames. The second has no newline yet, so the partial
// third frame is not scanned when following starts.
TEST_F(RunningTextLog, FollowScansEachLineOnceItIsComplete) {
    const std::string third = FrameWithCounter(3);
    WriteFile(log, "RX (2026-11-14 18:37Z): " + FrameWithCounter(1) + " " + FrameWithCounter(2) +
                       "\nRX (2026-11-14 18:38Z): hk " + third.substr(0, 10));
    Choose("MenuFileFollow", log);
    EXPECT_EQ(state.telemetry.FrameCount, 2);
    EXPECT_EQ(Status(), "Following daily.log");
    QSignalSpy changes(Text8(), &QPlainTextEdit::textChanged);

    // The CRLF completes the line: one change to the box, the third frame lifted out of the
    // completed line, and "hk k" left in the header line.
    AppendToFile(log, third.substr(10) + " k\r\n");
    Poll();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(state.telemetry.FrameCount, 3);
    EXPECT_EQ(DatedLines(), (std::vector<std::string>{
                                "RX (2026-11-14 18:37Z):",
                                FrameWithCounter(1) + " | 2026-11-14T18:37:00.000Z",
                                FrameWithCounter(2) + " | 2026-11-14T18:37:00.000Z",
                                "RX (2026-11-14 18:38Z): hk k",
                                third + " | 2026-11-14T18:38:00.000Z",
                                "",
                            }));
}

TEST_F(RunningTextLog, FollowDatesFramesWithoutAStampWhenTheyArrive) {
    WriteFile(log, "");
    Choose("MenuFileFollow", log);
    EXPECT_EQ(Status(), "Following daily.log");

    // "qrm" is a complete line without a frame, and the four-character rest stays unscanned, so
    // the status adds the "no frame line" hint.
    AppendToFile(log, "qrm\n" + FrameWithCounter(1).substr(0, 4));
    Poll();
    EXPECT_EQ(Status(), "Following daily.log; no frame line in it yet: " + kHint);

    // The arrival time is bracketed by readings taken just before and after the poll, since this
    // log line has no stamp to date it.
    const ReceptionTime before = ReceptionTimeNow();
    AppendToFile(log, FrameWithCounter(1).substr(4) + " hk\n");
    Poll();
    const ReceptionTime after = ReceptionTimeNow();
    EXPECT_EQ(Status(), "Following daily.log");
    ASSERT_EQ(Text8()->blockCount(), 4);
    // Block 2 is the frame lifted out of the completed line.
    EXPECT_EQ(Text8()->document()->findBlockByNumber(2).text().toStdString(), FrameWithCounter(1));
    const auto arrived = ReceptionTimeOf(Text8()->document()->findBlockByNumber(2));
    ASSERT_TRUE(arrived.has_value());
    EXPECT_GE(*arrived, before);
    EXPECT_LE(*arrived, after);
    // What the log held before the following began came at a time no one saw.
    WriteFile(log, TextOf({FrameWithCounter(2)}));
    Control<QAction>(QStringLiteral("MenuFileFollow"))->trigger();  // stops
    Choose("MenuFileFollow", log);                                  // follows anew
    EXPECT_FALSE(ReceptionTimeOf(Text8()->document()->firstBlock()).has_value());
}

}  // namespace
}  // namespace selvano
