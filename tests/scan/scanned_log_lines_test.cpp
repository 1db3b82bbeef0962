/*
 * Tests ScanLogLines, which runs a whole log through a given RunningTextScanner and returns
 * ScannedLines. The result holds the log's text rewritten so that each found frame stands on a
 * line of its own after the rest of its line. It also holds the number of frames and of rejoined
 * frames, whether the text held anything but whitespace, and pairs of line index and reception
 * time for the dated frame lines. The same scanner object can be passed to several calls, as the
 * last tests do.
 */
#include "scan/scanned_log_lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/reference_frame.h"
#include "common/running_text_logs.h"

namespace selvano {
namespace {

using testing_support::kDailyLog;
using testing_support::kRunningText;

// Line index and time of every dated frame line.
std::vector<std::pair<std::size_t, std::string>> Times(const ScannedLines& scanned) {
    // Keeps the order of receptionTimes and formats each time, so that expectations can be written
    // as strings.
    std::vector<std::pair<std::size_t, std::string>> times;
    for (const auto& [line, time] : scanned.receptionTimes) {
        times.emplace_back(line, FormatReceptionTime(time));
    }
    return times;
}

std::string WithLfLineEnds(std::string text) {
    // Erasing the one byte at a found pair removes its CR and leaves the LF. A lone CR is kept.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) {
        text.erase(at, 1);
    }
    return text;
}

TEST(ScannedLogLines, PutEachFrameOfADailyLogOnALineAfterItsStampAndWords) {
    RunningTextScanner scanner;
    const ScannedLines scanned = ScanLogLines(kDailyLog, scanner);
    EXPECT_EQ(scanned.text,
              "RX (2026-11-14 18:37Z): de SELVANO2 SELVANO2 hk\n"
              "RX (2026-11-14 18:37Z):\n"
              "SEL01C9868C0001E25E00031F\n"
              "SEL01C9878B0001E27C00031F\n"
              "RX (2026-11-14 18:38:30Z): qsb k\n"
              "SEL01C9888A0001E29A00031F\n"
              "SEL01C989890001E2B8000318\n"
              "TX (2026-11-14 18:39Z): tnx 73\n"
              "RX (2026-11-14 18:40Z):\n"
              "sel01ca8t850001e330000305\n");
    EXPECT_EQ(scanned.frames, 5u);
    // Indices count lines of the rewritten text from 0. The two frames moved off the second log
    // line stand at 2 and 3, and both are dated by that line's stamp.
    EXPECT_EQ(Times(scanned), (std::vector<std::pair<std::size_t, std::string>>{
                                  {2, "2026-11-14T18:37:00.000Z"},
                                  {3, "2026-11-14T18:37:00.000Z"},
                                  {5, "2026-11-14T18:38:30.000Z"},
                                  {6, "2026-11-14T18:38:30.000Z"},
                                  {9, "2026-11-14T18:40:00.000Z"},
                              }));
}

TEST(ScannedLogLines, DateRunningTextByItsStampsOrByTheArrival) {
    RunningTextScanner scanner;
    // 86400000 ms is one day after the epoch. Expected times equal to it show which frames no
    // stamp dated.
    const auto arrived = ReceptionTime(std::chrono::milliseconds(86400000));
    // The CRLF line ends are turned into LF first. The result's last line keeps the log's lack of
    // a final line end.
    const ScannedLines scanned = ScanLogLines(WithLfLineEnds(kRunningText), scanner, arrived);
    EXPECT_EQ(scanned.text,
              "2026-11-14 18:41:05 UTC CQ CQ DE SELVANO2\n"
              "SEL01CA87860001E312000305\n"
              "SEL01CA89840001E34E00031B\n"
              "ANTIDISESTABLISHMENTARIAN EEEEEEEEEEEEEEEEEEEEEEEEE\n"
              "2026-11-14 18:41:05 UTC\n"
              "sel01 ca8a83 0001e36c 000322\n"
              "2026-11-14 18:42:00 HK\n"
              "SEL01C986870001E2F4000313");
    EXPECT_EQ(Times(scanned), (std::vector<std::pair<std::size_t, std::string>>{
                                  {1, "2026-11-14T18:41:05.000Z"},
                                  {2, "2026-11-14T18:41:05.000Z"},
                                  {5, "2026-11-14T18:41:05.000Z"},
                                  {7, "1970-01-02T00:00:00.000Z"},
                              }));
}

TEST(ScannedLogLines, LeaveALogOfFrameLinesAsItIs) {
    const std::string& frame = testing_support::kReferenceFrame;
    const std::string log =
        "de SELVANO2\n\n" + frame + "\n  " + frame + " \nsel01 cb8880 0001e3c6 000317\n";
    RunningTextScanner scanner;
    const ScannedLines scanned = ScanLogLines(log, scanner);
    // A log of frame lines only comes back byte for byte, blank line, leading spaces and spaced
    // frame line included.
    EXPECT_EQ(scanned.text, log);
    EXPECT_EQ(scanned.frames, 3u);
    EXPECT_TRUE(scanned.receptionTimes.empty());
}

TEST(ScannedLogLines, TakeAFrameOutOfOtherWhitespaceOntoALineOfItsOwn) {
    // A tab would count as a character of the frame line, so the frame stands alone.
    const std::string& frame = testing_support::kReferenceFrame;
    RunningTextScanner scanner;
    EXPECT_EQ(ScanLogLines("\t" + frame + "\n", scanner).text, frame + "\n");
}

TEST(ScannedLogLines, PutABrokenUpFrameWholeOnALineOfItsOwnAndCountIt) {
    RunningTextScanner scanner;
    const ScannedLines scanned = ScanLogLines(
        "RX (2026-11-14 18:37Z): hk SEL01CA828D00\n02F7D600022A k <SEL01CA87850001E330000305>\n",
        scanner);
    EXPECT_EQ(scanned.text,
              "RX (2026-11-14 18:37Z): hk SEL01CA828D00\n"
              "k < >\n"
              "SEL01CA828D0002F7D600022A\n"
              "SEL01CA87850001E330000305\n");
    EXPECT_EQ(Times(scanned),
              (std::vector<std::pair<std::size_t, std::string>>{{2, "2026-11-14T18:37:00.000Z"}}));
    EXPECT_EQ(scanned.frames, 2u);
    EXPECT_EQ(scanned.rejoined, 2u);
    // The same scanner gives 0 here after 2 above, so rejoined counts per call and does not build
    // up across calls.
    EXPECT_EQ(ScanLogLines("sel01 ca828d 0002f7d6 00022a\n", scanner).rejoined, 0u);
    // Pieces with a tab between them go in as the frame line they make.
    EXPECT_EQ(
        ScanLogLines("SEL01CA828D\t0002F7D600022A\nhk sel01ca828d\t0002f7d600022a\n", scanner).text,
        "SEL01CA828D0002F7D600022A\nhk\nSEL01CA828D0002F7D600022A\n");
}

TEST(ScannedLogLines, TellWhetherTheTextHeldAnything) {
    RunningTextScanner scanner;
    // Only whitespace and line ends count as holding nothing.
    EXPECT_FALSE(ScanLogLines(" \n\t\n", scanner).heldText);
    EXPECT_TRUE(ScanLogLines("\nde SELVANO2", scanner).heldText);
    // Empty input gives empty text, with no line end added.
    EXPECT_EQ(ScanLogLines("", scanner).text, "");
}

}  // namespace
}  // namespace selvano
