/*
 * Follows a growing log and decodes what is added to it. The general FollowLog polls a LogFollower
 * and passes appended text to the FollowedText callbacks. It calls end when the file starts over
 * or is gone, flushes output after each round of polls, and calls wait between rounds. The two
 * decoding variants build those callbacks: one assembles lines and hands each to
 * LogDecoder::DecodeLine with a per-file line number. The other feeds raw text to a
 * ScanningLogDecoder and tells how many frames it rejoined.
 */
#include "cli/log_follow.h"

#include <cerrno>
#include <cstdint>

#include "cli/output_error.h"
#include "cli/stream_decode.h"
#include "follow/log_follower.h"
#include "records/line_assembler.h"
#include "scan/scanning_log_decoder.h"

namespace selvano::cli {

void FollowLog(const std::string& path, const FollowedText& text, OutputBuffer& out,
               const std::function<void()>& wait, const std::function<ReceptionTime()>& now,
               std::string& error, const FollowNote& tell) {
    LogFollower follower(path);
    follower.WaitForSuccessor(true);
    errno = 0;
    if (!out.Flush()) {  // the header, or whatever came before
        error = CannotWriteOutput(errno);
        return;
    }
    // The first look finds what the file held before.
    std::optional<ReceptionTime> seen;
    // seen stays empty through the first round, so the text already in the file is appended with
    // no reception time. After each wait it holds the time that now() gave.
    for (;;) {
        // Polls until the follower reports nothing more, so one look takes in everything available
        // before the flush below.
        for (bool more = true; more;) {
            LogFollower::Update update = follower.Poll();
            more = update.more;
            if (!update.note.empty() && tell) {
                out.Flush();  // the frames before the note come before it
                tell(update.note);
            }
            switch (update.change) {
                // Gone ends the text, flushes the frames decoded so far, and returns with the
                // follower's reason in error.
                case LogFollower::Change::Gone:
                    text.end();  // no line end will come any more
                    out.Flush();
                    error = update.error;
                    return;
                // After ending the old text, Restarted falls through to Appended, so the restarted
                // file's text is then appended.
                case LogFollower::Change::Restarted:
                    text.end();  // the last line of the text before, as it stands
                    [[fallthrough]];
                case LogFollower::Change::Appended:
                    text.append(update.text, seen);
                    break;
                case LogFollower::Change::None:
                    break;
            }
        }
        errno = 0;
        // A failed flush ends following. errno is cleared just before, so CannotWriteOutput gets
        // the flush's own error number.
        if (!out.Flush()) {
            error = CannotWriteOutput(errno);
            return;
        }
        wait();
        seen = now();
    }
}

void FollowLog(const std::string& path, LogDecoder& decoder, OutputBuffer& out,
               const std::function<void()>& wait, std::string& error, const FollowNote& tell) {
    LineAssembler lines;
    std::uint64_t lineNumber = 0;
    const auto decode = [&](std::string_view line) {
        decoder.DecodeLine(line, path, ++lineNumber);
    };
    const FollowedText text{
        .append = [&](std::string_view piece,
                      std::optional<ReceptionTime>) { lines.Feed(piece, decode); },
        .end =
            [&] {
                lines.Finish(decode);
                lineNumber = 0;
            },
    };
    // Plain line decoding takes no reception time from append, so now() just gives a default
    // ReceptionTime.
    FollowLog(
        path, text, out, wait, [] { return ReceptionTime(); }, error, tell);
}

void FollowLogScanning(const std::string& path, LogDecoder& decoder, OutputBuffer& out,
                       const std::function<void()>& wait, std::string& error,
                       const std::function<ReceptionTime()>& now, const FollowNote& tell) {
    ScanningLogDecoder scan(decoder, path);
    std::uint64_t rejoinedTold = 0;
    // Tells only when Rejoined() has grown since the last note. For example, totals of 0, 2, 2, 3
    // after successive pieces give notes for 2 and 3 only.
    const auto tellRejoined = [&] {
        if (scan.Rejoined() > rejoinedTold && tell) {
            rejoinedTold = scan.Rejoined();
            out.Flush();  // the frames come before the note on them
            tell(RejoinedNote(path, rejoinedTold));
        }
    };
    const FollowedText text{
        .append =
            [&](std::string_view piece, std::optional<ReceptionTime> seen) {
                scan.Feed(piece, seen);
                tellRejoined();
            },
        .end =
            [&] {
                scan.Finish();
                tellRejoined();
            },
    };
    FollowLog(path, text, out, wait, now, error, tell);
}

}  // namespace selvano::cli
