#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace selvano::cli {

// Reads a stream in large blocks and hands out its lines one by one, so memory stays
// flat however long the input. Lines end as records/line_end.h says; a last line without
// LF is a line too.
class LineReader {
  public:
    explicit LineReader(std::FILE* stream) : stream_(stream) {}

    // The next line, valid until the next call; false at the end or on a read error.
    bool Next(std::string_view& line);

    // The error number when reading stopped because the stream failed, else 0.
    int Error() const { return error_; }

  private:
    bool Fill();

    std::FILE* stream_;
    std::string buffer_;
    std::size_t start_ = 0;  // first unread byte in buffer_
    bool ended_ = false;
    int error_ = 0;
};

}  // namespace selvano::cli
