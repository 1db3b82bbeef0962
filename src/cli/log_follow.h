#pragma once

#include <functional>
#include <string>

#include "records/log_decoder.h"

namespace selvano::cli {

// Decodes the file at path, then keeps decoding lines as they are appended, the way
// `tail -f` follows a file. Output is flushed after every batch, so frames appear as they
// arrive. A partial last line waits for its line end; a file that shrinks or is replaced is
// decoded again from its beginning (line numbers start over, frame numbers go on). Between
// polls it calls wait(). Returns only when the file cannot be read any more, with the
// reason in error.
void FollowLog(const std::string& path, LogDecoder& decoder, OutputBuffer& out,
               const std::function<void()>& wait, std::string& error);

}  // namespace selvano::cli
