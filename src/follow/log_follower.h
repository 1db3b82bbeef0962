#pragma once

#include <cstdint>
#include <string>

namespace selvano {

// Follows a log file that another program keeps appending to, the way `tail -f` does:
// each Poll hands out the text added since the last one. A file that shrinks or is
// replaced by another file is read again from its beginning.
class LogFollower {
  public:
    enum class Change {
        None,       // nothing new
        Appended,   // text holds what was added (on the first poll: the whole file)
        Restarted,  // the file shrank or was replaced; text holds it from its beginning
        Gone,       // the file cannot be read any more; error says why
    };

    struct Update {
        Change change = Change::None;
        std::string text;
        std::string error;
    };

    explicit LogFollower(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    Update Poll();

  private:
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    std::string path_;
    bool started_ = false;
    Identity identity_;
    std::uint64_t offset_ = 0;  // bytes handed out so far
};

// Collects text that arrives in pieces and hands out whole lines only; a partial last line
// waits for its line end. Lines end at LF; a CR right before the LF is dropped.
class LineAssembler {
  public:
    template <typename Visit>
    void Feed(std::string_view text, Visit&& visit) {
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos;
             start = end + 1) {
            std::string_view piece = text.substr(start, end - start);
            if (!partial_.empty()) {
                partial_ += piece;
                piece = partial_;
            }
            if (!piece.empty() && piece.back() == '\r') {
                piece.remove_suffix(1);
            }
            visit(piece);
            partial_.clear();
        }
        partial_ += text.substr(start);
    }

    // Hands out the partial line as the last line, when no more text will come.
    template <typename Visit>
    void Finish(Visit&& visit) {
        if (!partial_.empty()) {
            visit(std::string_view(partial_));
            partial_.clear();
        }
    }

    // Forgets a partial line, when the text starts over.
    void Reset() { partial_.clear(); }

  private:
    std::string partial_;
};

}  // namespace selvano
