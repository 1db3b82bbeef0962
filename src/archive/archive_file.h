// Where the station's archive lives and what opens it.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "archive/frame_store.h"
#include "common/expected.h"

namespace selvano {

// The archive in the user's data folder (settings/user_folders.h), beside the sharing
// queue, where the window and selvano-cli both find it.
std::filesystem::path ArchiveFile(const std::filesystem::path& dataFolder);

// Where frames for an archive on a server wait while the server cannot be reached.
std::filesystem::path ArchiveSpoolFile(const std::filesystem::path& dataFolder);

// The archive at path, made (with its folder) when missing; or why it cannot be used, in
// words: a file of a newer program, a damaged file or another program's database is never
// changed.
Expected<std::unique_ptr<FrameStore>, std::string> OpenArchive(const std::filesystem::path& path);

#ifdef SELVANO_WITH_POSTGRES
// The archive on the PostgreSQL server that the libpq connection string names, with frames
// waiting in spoolFile while the server is away (spooled_frame_store.h); the server is
// asked again no sooner than retryAfter after it failed.
Expected<std::unique_ptr<FrameStore>, std::string> OpenServerArchive(
    const std::string& connection, const std::filesystem::path& spoolFile,
    std::chrono::milliseconds retryAfter = std::chrono::seconds(30));
#endif

}  // namespace selvano
