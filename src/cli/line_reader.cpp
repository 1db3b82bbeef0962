#include "cli/line_reader.h"

#include <cerrno>
#include <cstring>

#include "records/line_end.h"

namespace selvano::cli {

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

}  // namespace

bool LineReader::Fill() {
    if (ended_) {
        return false;
    }
    buffer_.erase(0, start_);
    start_ = 0;
    const std::size_t kept = buffer_.size();
    buffer_.resize(kept + kBlockSize);
    const std::size_t got = std::fread(buffer_.data() + kept, 1, kBlockSize, stream_);
    buffer_.resize(kept + got);
    if (got == 0) {
        ended_ = true;
        if (std::ferror(stream_) != 0) {
            error_ = errno != 0 ? errno : EIO;
        }
        return false;
    }
    return true;
}

bool LineReader::Next(std::string_view& line) {
    std::size_t searchFrom = start_;
    for (;;) {
        const void* newline =
            std::memchr(buffer_.data() + searchFrom, '\n', buffer_.size() - searchFrom);
        if (newline != nullptr) {
            const std::size_t end = static_cast<const char*>(newline) - buffer_.data();
            line = WithoutLineEnd(std::string_view(buffer_).substr(start_, end - start_));
            start_ = end + 1;
            return true;
        }
        const std::size_t unread = buffer_.size() - start_;
        if (!Fill()) {
            if (unread == 0 || error_ != 0) {
                return false;
            }
            line = std::string_view(buffer_).substr(start_);
            start_ = buffer_.size();
            return true;
        }
        searchFrom = unread;  // Fill moved the unread bytes to the front
    }
}

}  // namespace selvano::cli
