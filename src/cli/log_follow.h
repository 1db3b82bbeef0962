#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "records/log_decoder.h"
#include "records/reception_time.h"

namespace selvano::cli {

// What following does with the text of the file.
struct FollowedText {
    // Text appended to the file, with the time it was seen; none for the text the file
    // held when the following began.
    std::function<void(std::string_view text, std::optional<ReceptionTime> seen)> append;
    // No more text comes after what was appended (the file started over, or is gone): a
    // partial last line is a line as it stands, and the next text starts at line 1.
    std::function<void()> end;
};

// Tells the operator something about the following (not an error): that it waits for a
// rotated log's successor, and that it came.
using FollowNote = std::function<void(const std::string& note)>;

// Follows the file at path, the way `tail -F` follows a file (follow/log_follower.h says
// how a file that starts over is told, and how a rotated log's successor is waited for),
// handing its text to text and its notes to tell. Output is flushed after every look at
// the file, so frames appear as they arrive. Between looks it calls wait(); now() tells
// when text was seen. Returns only when the file cannot be read any more or the output
// cannot be written, with the reason in error.
void FollowLog(const std::string& path, const FollowedText& text, OutputBuffer& out,
               const std::function<void()>& wait, const std::function<ReceptionTime()>& now,
               std::string& error, const FollowNote& tell = {});

// Decodes the file at path as FollowLog follows it. A partial last line waits for its line
// end; when the file starts over, it is decoded as it stands and the file again from its
// beginning (line numbers start over, frame numbers go on).
void FollowLog(const std::string& path, LogDecoder& decoder, OutputBuffer& out,
               const std::function<void()>& wait, std::string& error, const FollowNote& tell = {});

// As the above, finding the frames inside running text (scan/running_text_scanner.h). A
// frame that no time stamp of the log dates is received when its line was seen (now()),
// or not at all when it was in the file before the following began. Whenever more frames
// were found broken up and put back together, tell hears how many in all.
void FollowLogScanning(const std::string& path, LogDecoder& decoder, OutputBuffer& out,
                       const std::function<void()>& wait, std::string& error,
                       const std::function<ReceptionTime()>& now = ReceptionTimeNow,
                       const FollowNote& tell = {});

}  // namespace selvano::cli
