#pragma once

#include <functional>
#include <string>

#include "records/log_decoder.h"

namespace selvano::cli {

// Decodes the file at path, then keeps decoding lines as they are appended, the way
// `tail -f` follows a file (follow/log_follower.h says how a file that starts over is
// told). Output is flushed after every look at the file, so frames appear as they arrive.
// A partial last line waits for its line end; when the file starts over, it is decoded as
// it stands and the file again from its beginning (line numbers start over, frame numbers
// go on). Between looks it calls wait(). Returns only when the file cannot be read any more
// or the output cannot be written, with the reason in error.
void FollowLog(const std::string& path, LogDecoder& decoder, OutputBuffer& out,
               const std::function<void()>& wait, std::string& error);

}  // namespace selvano::cli
