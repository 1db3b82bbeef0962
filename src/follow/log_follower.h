#pragma once

#include <cstdint>
#include <string>

#include "follow/file_identity.h"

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
    std::string path_;
    bool started_ = false;
    FileIdentity identity_;
    std::uint64_t offset_ = 0;  // bytes handed out so far
};

}  // namespace selvano
