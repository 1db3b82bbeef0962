#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "follow/file_identity.h"

namespace selvano {

// Follows a log file that another program keeps appending to, the way `tail -f` does:
// each Poll hands out text added since the last one, at most one chunk of it, so a log
// that grew by a lot is taken in pieces of bounded size.
//
// The file stays open between polls (on POSIX systems). A log renamed away (rotated) or
// deleted is read to its end first, so lines written just before are not lost; then a new
// file under the name is read from its beginning, and a name with no file ends the
// following; a new file that begins with the text already read (a log its writer replaces
// whole by a rename each time) goes on from where the old one was. Windows does not let a program
// replace or recreate a log that another holds open, so there the file is held only during a poll,
// and lines written to a log just before it is renamed away or deleted can be missed. A file cut
// short, or rewritten so that the text before the read position changed, is read again
// from its beginning.
class LogFollower {
  public:
    enum class Change {
        None,       // nothing new
        Appended,   // text holds what was added (on the first poll: the file's beginning)
        Restarted,  // the log started over (cut short, rewritten or replaced); text holds
                    // its beginning
        Gone,       // the file cannot be read any more; error says why
    };

    struct Update {
        Change change = Change::None;
        std::string text;
        std::string error;
        bool more = false;  // there is more to hand out already: poll again at once
        // Worth telling the operator once: that the following waits for a rotated log's
        // successor, and that it came.
        std::string note;
    };

    static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

    // Windows does not let a program replace or recreate a file that another holds open:
    // there the log is held only during a poll.
#ifdef _WIN32
    static constexpr bool kHeldBetweenPolls = false;
#else
    static constexpr bool kHeldBetweenPolls = true;
#endif

    explicit LogFollower(std::string path, std::size_t chunkSize = kChunkSize)
        : path_(std::move(path)), chunkSize_(chunkSize) {}
    ~LogFollower();
    LogFollower(LogFollower&& other) noexcept;
    LogFollower& operator=(LogFollower&& other) noexcept;
    LogFollower(const LogFollower&) = delete;
    LogFollower& operator=(const LogFollower&) = delete;

    const std::string& Path() const {
        return path_;
    }

    // A log renamed away (rotated) with no new file under its name yet is waited for, as
    // `tail -F` waits, instead of ending the following: polls go on finding nothing (and
    // what the old file still gains, from a program that writes on to it) until the new
    // file comes. A deleted log still ends the following. Where the log is not held between
    // polls, a log renamed away cannot be told from a deleted one and ends it too.
    void WaitForSuccessor(bool wait) {
        waitForSuccessor_ = wait;
    }

    Update Poll();

  private:
    Update Look();
    bool Open(const FileIdentity& identity);
    void Close();
    // Reads up to size bytes at offset, as many as the file holds; false with errno set.
    bool ReadFully(std::uint64_t offset, std::string& into, std::size_t size);
    bool TextBeforeOffsetIsUnchanged();
    // Whether the file just opened holds, before offset, the text whose last bytes are tail;
    // if so, reading goes on from offset.
    bool ContinuesFrom(std::uint64_t offset, std::string tail);
    Update Read(Change change);

    // The path as the file system takes it (path_ is UTF-8 text).
    std::filesystem::path Location() const;

    std::string path_;
    std::size_t chunkSize_;
    int file_ = -1;  // descriptor
    FileIdentity identity_;
    bool started_ = false;      // the file has been opened once
    std::uint64_t offset_ = 0;  // bytes of file_ handed out so far
    std::string tail_;          // the last bytes handed out, to tell a rewritten file
    bool waitForSuccessor_ = false;
    bool waiting_ = false;  // for a new file under the name of one renamed away
};

}  // namespace selvano
