/*
 * Reads bytes from a C stream, keeping the errno of a failed read, or replays bytes already taken
 * from an input's start before reading on from its source.
 */
#include "cli/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace selvano::cli {

std::string ByteSource::Reason() const {
    return std::strerror(Error() != 0 ? Error() : EIO);
}

std::size_t FileSource::Read(char* into, std::size_t size) {
    // errno is cleared first, so a failure that sets no number reports EIO instead of a stale one.
    errno = 0;
    const std::size_t got = std::fread(into, 1, size, stream_);
    if (got < size && std::ferror(stream_) != 0) {
        error_ = errno != 0 ? errno : EIO;
    }
    return got;
}

std::size_t HeadThenRest::Read(char* into, std::size_t size) {
    const std::size_t fromHead = std::min(size, head_.size() - handedOut_);
    std::copy_n(head_.data() + handedOut_, fromHead, into);
    handedOut_ += fromHead;
    if (fromHead == size) {
        return size;
    }
    return fromHead + rest_.Read(into + fromHead, size - fromHead);
}

}  // namespace selvano::cli
