// Which file a path names, so that a log replaced by another file under the same name is
// noticed. The one part of following a log that is written for each kind of system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace selvano {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;  // the file's number on its device
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path, or nothing with the reason in error.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path, std::error_code& error);

// Whether the open file (a descriptor) still has a name somewhere: a log renamed away
// (rotated) has, a deleted one has not. True where the system cannot tell.
bool StillNamed(int fd);

}  // namespace selvano
