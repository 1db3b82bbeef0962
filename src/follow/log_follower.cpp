#include "follow/log_follower.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_io.h"

namespace selvano {

std::filesystem::path LogFollower::Location() const {
    return platform::PathFromUtf8(path_);
}

namespace {

namespace fs = std::filesystem;

// How much of the text before the read position is checked at each poll; a log rewritten
// from its beginning almost never repeats this much of its old text at the same place.
constexpr std::size_t kTailSize = 256;

LogFollower::Update Gone(const std::string& reason) {
    return {.change = LogFollower::Change::Gone,
            .text = {},
            .error = reason,
            .more = false,
            .note = {}};
}

LogFollower::Update Gone(const std::error_code& error) {
    return Gone(error.message());
}

// The reason a read failed: the system's error number where it set one.
std::string ReadReason() {
    return std::strerror(errno != 0 ? errno : EIO);
}

}  // namespace

LogFollower::~LogFollower() {
    Close();
}

LogFollower::LogFollower(LogFollower&& other) noexcept
    : path_(std::move(other.path_)),
      chunkSize_(other.chunkSize_),
      file_(std::exchange(other.file_, -1)),
      identity_(other.identity_),
      started_(other.started_),
      offset_(other.offset_),
      tail_(std::move(other.tail_)),
      waitForSuccessor_(other.waitForSuccessor_),
      waiting_(other.waiting_) {}

LogFollower& LogFollower::operator=(LogFollower&& other) noexcept {
    if (this != &other) {
        Close();
        path_ = std::move(other.path_);
        chunkSize_ = other.chunkSize_;
        file_ = std::exchange(other.file_, -1);
        identity_ = other.identity_;
        started_ = other.started_;
        offset_ = other.offset_;
        tail_ = std::move(other.tail_);
        waitForSuccessor_ = other.waitForSuccessor_;
        waiting_ = other.waiting_;
    }
    return *this;
}

LogFollower::Update LogFollower::Poll() {
    Update update = Look();
    if constexpr (!kHeldBetweenPolls) {
        // So that the program writing the log can rotate it between polls.
        Close();
    }
    return update;
}

LogFollower::Update LogFollower::Look() {
    std::error_code error;
    if (fs::is_directory(Location(), error)) {
        return Gone(std::make_error_code(std::errc::is_a_directory));
    }
    const auto identity = IdentityOf(Location(), error);
    // A device or a pipe has no size to follow (and /dev/zero no end).
    if (identity && !fs::is_regular_file(Location(), error)) {
        return Gone(std::make_error_code(std::errc::operation_not_supported));
    }
    if (!started_) {
        if (!identity) {
            return Gone(error);
        }
        if (!Open(*identity)) {
            return Gone(ReadReason());
        }
        Update update = Read(Change::Appended);
        if (update.change == Change::Appended && update.text.empty()) {
            update.change = Change::None;  // the first poll of an empty file
        }
        return update;
    }

    if (!identity || *identity != identity_) {
        // Renamed away or deleted: what it gained last is still to be handed out, where
        // the file was held.
        if (file_ >= 0) {
            Update rest = Read(Change::Appended);
            if (rest.change == Change::Gone || !rest.text.empty()) {
                rest.more = rest.change != Change::Gone;
                return rest;
            }
        }
        if (!identity) {
            // Once waiting, the old file may go (compressed, say) while the new one is late.
            if (waitForSuccessor_ && (waiting_ || (file_ >= 0 && StillNamed(file_)))) {
                Update wait;
                if (!waiting_) {
                    waiting_ = true;
                    wait.note = "'" + path_ +
                                "' was renamed away (rotated); waiting for a new file under "
                                "its name";
                }
                return wait;
            }
            return Gone(error);
        }
        const std::uint64_t readSoFar = offset_;
        std::string tail = std::move(tail_);
        if (!Open(*identity)) {
            return Gone(ReadReason());
        }
        // A log its writer replaces whole by a rename each time (an atomic write), beginning
        // with the text already read: it goes on from there, and only what is new is new.
        const bool continues = readSoFar > 0 && ContinuesFrom(readSoFar, std::move(tail));
        Update update = Read(continues ? Change::Appended : Change::Restarted);
        if (waiting_) {
            waiting_ = false;
            update.note = "'" + path_ + "' has appeared; following the new file";
        }
        return update;
    }

    if (file_ < 0) {
        // The same file, let go of after the last look.
        errno = 0;
        file_ = platform::OpenForReading(path_);
        if (file_ < 0) {
            return Gone(ReadReason());
        }
    }
    platform::OpenFileStatus status;
    if (platform::StatusOf(file_, status) != 0) {
        return Gone(ReadReason());
    }
    const std::uint64_t size = status.size;
    if (size < offset_ || !TextBeforeOffsetIsUnchanged()) {
        offset_ = 0;
        tail_.clear();
        return Read(Change::Restarted);
    }
    if (size == offset_) {
        return {};
    }
    return Read(Change::Appended);
}

bool LogFollower::Open(const FileIdentity& identity) {
    Close();
    errno = 0;
    file_ = platform::OpenForReading(path_);
    identity_ = identity;
    offset_ = 0;
    tail_.clear();
    started_ = file_ >= 0;
    return started_;
}

void LogFollower::Close() {
    if (file_ >= 0) {
        platform::Close(file_);
        file_ = -1;
    }
}

bool LogFollower::ReadFully(std::uint64_t offset, std::string& into, std::size_t size) {
    into.resize(size);
    std::size_t got = 0;
    while (got < size) {
        errno = 0;
        const long long n = platform::ReadAt(file_, offset + got, into.data() + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    into.resize(got);
    return true;
}

bool LogFollower::ContinuesFrom(std::uint64_t offset, std::string tail) {
    platform::OpenFileStatus status;
    if (platform::StatusOf(file_, status) != 0 || status.size < offset) {
        return false;
    }
    offset_ = offset;
    tail_ = std::move(tail);
    if (TextBeforeOffsetIsUnchanged()) {
        return true;
    }
    offset_ = 0;
    tail_.clear();
    return false;
}

bool LogFollower::TextBeforeOffsetIsUnchanged() {
    if (tail_.empty()) {
        return true;
    }
    std::string now;
    return ReadFully(offset_ - tail_.size(), now, tail_.size()) && now == tail_;
}

LogFollower::Update LogFollower::Read(Change change) {
    Update update;
    update.change = change;
    if (!ReadFully(offset_, update.text, chunkSize_)) {
        return Gone(ReadReason());
    }
    const std::size_t got = update.text.size();
    offset_ += got;
    // A full chunk may have more behind it; a short one reached the end of the file.
    update.more = got == chunkSize_;

    tail_.append(update.text, got - std::min(got, kTailSize));
    tail_.erase(0, tail_.size() - std::min(tail_.size(), kTailSize));
    return update;
}

}  // namespace selvano
