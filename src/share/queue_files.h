// The files of the share queue, written, claimed and tidied so that two programs on one
// queue, or a program killed at any point, never make a request out of half a file nor
// send one request twice.
//
// Every file is first written under a temporary name (NAME.tmpNNNNNN) that its writer holds
// locked until the file has its name. A temporary file nobody holds is what a killed
// writer left: it is never a request, and the next program to look removes it.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/new_file.h"

namespace selvano {

struct FileToWrite {
    std::string path;
    std::string text;
};

// Writes each file under its path unless something stands there already (NameTaken), the
// user's alone (mode 0600), and makes them all durable at once before returning: a file
// reported Written is on disk.
std::vector<NewFileResult> WriteNewFiles(const std::filesystem::path& folder,
                                         std::span<const FileToWrite> files);

// Replaces the file at path with text, whole or not at all, durable when it returns.
// Empty on success, else the reason.
std::string ReplaceFile(const std::filesystem::path& path, std::string_view text);

// The whole text of the file at path; nothing when it cannot be read to its end.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Whether name is a temporary file's (NAME.tmpNNNNNN), never a file of the queue.
bool IsTemporaryName(std::string_view name);

// Removes the temporary files in folder that no living writer holds.
void RemoveAbandonedTemporaries(const std::filesystem::path& folder);

// A file held by this program alone until the claim ends (it is destroyed, or the program
// ends in any way, a kill included).
class FileClaim {
  public:
    explicit FileClaim(int fd) : fd_(fd) {}
    ~FileClaim();
    FileClaim(FileClaim&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileClaim& operator=(FileClaim&&) = delete;
    FileClaim(const FileClaim&) = delete;

  private:
    int fd_;
};

// Claims the file at path: nothing when it is gone, or another program holds it.
std::optional<FileClaim> ClaimFile(const std::filesystem::path& path);

}  // namespace selvano
