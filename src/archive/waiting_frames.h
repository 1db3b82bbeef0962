// Frames that a program could not store in its archive before it ended (a full disk, a
// read-only or damaged file) wait in small files in a folder beside the archive, until the
// next program that opens the archive stores them: the window or selvano-cli --archive,
// whichever comes first. The files are written as sharing's queue writes its requests
// (share/queue_files.h): whole or not at all, durable when told so, the user's alone.
//
// A file is removed only after its frames are stored. A program killed between the two
// stores them once more at the next start, and the archive's one frame once
// (kSameFrameWithinMs) takes them as frames it already holds: nothing is lost and nothing
// stored twice. A program storing a file holds a claim on it, so that two programs
// starting at once do not both read it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archived_frame.h"
#include "archive/frame_store.h"
#include "common/expected.h"

namespace selvano {

// The folder where frames for the archive at archiveFile wait: ARCHIVE.waiting beside it.
std::filesystem::path WaitingFramesFolder(const std::filesystem::path& archiveFile);

// Writes frames to a new file in folder (made when missing); the file's path, or why it
// could not be written, in words.
Expected<std::filesystem::path, std::string> KeepWaitingFrames(
    const std::filesystem::path& folder, std::span<const ArchivedFrame> frames);

// The frames of a waiting file's text; nothing when the text is not one.
std::optional<std::vector<ArchivedFrame>> WaitingFramesOf(std::string_view text);

struct WaitingFramesStored {
    std::uint64_t files = 0;  // files whose frames were stored and that were removed
    StoreCount count;         // what storing them came to
    // What went wrong, in words, one entry each: a file that could not be read or stored
    // stays where it is (a damaged one moves aside, to NAME.damaged) and is named here.
    std::vector<std::string> problems;
};

// Stores the frames of every waiting file in folder into store, and removes each file
// once its frames are stored. Files that another program is storing are left to it.
WaitingFramesStored StoreWaitingFrames(FrameStore& store, const std::filesystem::path& folder);

}  // namespace selvano
