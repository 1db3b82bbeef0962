#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace selvano {

// Collects output text and writes it in large blocks. Without a stream it keeps all the
// text, for a caller that wants it whole.
class OutputBuffer {
  public:
    explicit OutputBuffer(std::FILE* stream = nullptr) : stream_(stream) {}
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    std::string& Text() { return text_; }

    // Adds text, written straight through when it is a block or more.
    void Write(std::string_view text) {
        if (stream_ != nullptr && text.size() >= kBlockSize) {
            if (!text_.empty()) {
                std::fwrite(text_.data(), 1, text_.size(), stream_);
                text_.clear();
            }
            std::fwrite(text.data(), 1, text.size(), stream_);
            return;
        }
        text_ += text;
        MaybeFlush();
    }

    // Writes out what has gathered once there is enough of it.
    void MaybeFlush() {
        if (stream_ != nullptr && text_.size() >= kBlockSize) {
            Flush();
        }
    }

    // Writes everything out; false when the stream reported an error.
    bool Flush() {
        if (stream_ == nullptr) {
            return true;
        }
        if (!text_.empty()) {
            std::fwrite(text_.data(), 1, text_.size(), stream_);
            text_.clear();
        }
        return std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    }

  private:
    static constexpr std::size_t kBlockSize = 1 << 16;
    std::FILE* stream_;
    std::string text_;
};

}  // namespace selvano
