// The few file operations that differ between POSIX systems and Windows, on file
// descriptors and UTF-8 paths, so that the rest of the program is written once. Each
// returns -1 (or an error number) with errno set the POSIX way on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace selvano::platform {

// A path from UTF-8 text: on Windows, narrow strings would be read in the ANSI code page.
std::filesystem::path PathFromUtf8(std::string_view utf8);

// Creates a file that must not exist yet (links included) for writing; the descriptor or -1.
// An ownerOnly file can be read by its owner only (mode 0600 on POSIX systems).
int CreateNewFile(const std::string& utf8Path, bool ownerOnly = false);

// A new file under a fresh name beside path (path + ".tmpNNNNNN"), created exclusively so
// that no other file or link is opened; fd is -1 with error set when none could be made.
struct TemporaryFile {
    int fd = -1;
    std::string path;
    int error = 0;
};
TemporaryFile CreateTemporaryBeside(const std::string& utf8Path, bool ownerOnly = false);

// Opens a file for writing, made when missing; truncate empties a file that is there.
int OpenForWriting(const std::string& utf8Path, bool truncate);

// Opens a file for reading without waiting for a writer (a named pipe) where the system
// can wait at all; the descriptor or -1, with errno EISDIR for a folder that the system
// will not open. Other programs may go on writing, renaming and deleting the file while
// it is open, on Windows too.
int OpenForReading(const std::string& utf8Path);

// Whether the open file is a regular file, and its size.
struct OpenFileStatus {
    bool regular = false;
    std::uintmax_t size = 0;
};
int StatusOf(int fd, OpenFileStatus& status);

// read/write/close with the sizes of the standard library.
long long ReadSome(int fd, char* buffer, std::size_t size);
// Reads from the given offset of a file (64-bit on every system), leaving its position
// alone; 0 at the end.
long long ReadAt(int fd, std::uint64_t offset, char* buffer, std::size_t size);
long long WriteSome(int fd, const char* bytes, std::size_t size);
int Close(int fd);

// Writes every byte, going on after a write cut short or interrupted: 0, or the error that
// stopped it (ENOSPC on a full disk, EFBIG beyond a file size limit).
int WriteAll(int fd, std::string_view bytes);

// Makes what was written to fd durable before the file is given its name.
int SyncToDisk(int fd);

// Gives the file at from the name to, failing with EEXIST when anything has that name:
// 0 or the error number.
int RenameWithoutReplacing(const std::string& fromUtf8, const std::string& toUtf8);

// Removes a file; errors are ignored (used to clean up).
void RemoveFile(const std::string& utf8Path);

// Takes the exclusive lock of the open file without waiting: 0, or EWOULDBLOCK when
// another holds it. The lock is the process's own and ends when fd is closed or the
// process ends, however it ends: a lock never outlives a program that died holding it.
int LockWithoutWaiting(int fd);

// Whether the open file is still the one found at path (not renamed away, replaced or
// removed since it was opened).
bool IsOpenFileAt(int fd, const std::string& utf8Path);

// Makes the names last given in folder (renames into it) durable: 0 or the error number.
int SyncFolder(const std::string& folderUtf8);

// Makes the files written into folder durable, with their names. Where the system can
// flush a whole file system at once, that is one flush for all of them, rather than one
// per file.
int SyncFolderContents(const std::string& folderUtf8, const std::vector<std::string>& filesUtf8);

}  // namespace selvano::platform
