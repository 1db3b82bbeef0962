/*
 * Implements the platform file operations twice: once on Win32 handles wrapped as C runtime
 * descriptors, once on POSIX calls. The path conversion, temporary file creation and WriteAll are
 * shared by both. Every failure is reported as a POSIX error number, and Windows errors are
 * translated by ErrnoOf. Per the header, a file is written with WriteAll, made durable with
 * SyncToDisk, named with RenameWithoutReplacing, and then SyncFolder makes that name durable.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <random>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace selvano::platform {

// Building the path from a char8_t string makes the bytes read as UTF-8 rather than in the
// system's narrow encoding.
std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Tries up to 100 random suffixes from 0 to 999999 with no zero padding, so 42 gives "name.tmp42".
// Only a name collision (EEXIST) tries again; any other error is returned at once. After 100
// collisions fd stays -1 and error is EEXIST.
TemporaryFile CreateTemporaryBeside(const std::string& utf8Path, bool ownerOnly) {
    std::random_device seed;
    std::mt19937 random(seed());
    TemporaryFile temporary;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.path = utf8Path + ".tmp" + std::to_string(random() % 1000000);
        temporary.fd = CreateNewFile(temporary.path, ownerOnly);
        // The short circuit means errno is only read after a failed create, when it holds that
        // failure's cause.
        if (temporary.fd >= 0 || errno != EEXIST) {
            temporary.error = temporary.fd >= 0 ? 0 : errno;
            return temporary;
        }
    }
    temporary.error = EEXIST;
    return temporary;
}

// A short write drops the bytes already written and loops on the rest. EINTR retries; any other
// error returns errno. Empty input returns 0 without writing.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const long long written = WriteSome(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& utf8) {
    return PathFromUtf8(utf8).wstring();
}

// The POSIX error number of a failed Windows call.
int ErrnoOf(DWORD error) {
    // Codes not listed become EIO, so ErrnoOf only ever yields ENOENT, EEXIST, EACCES, ENOSPC or
    // EIO.
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return EEXIST;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return EACCES;
        case ERROR_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}

}  // namespace

// ownerOnly is ignored here. CREATE_NEW fails on an existing name with EEXIST, which is the only
// error that makes CreateTemporaryBeside retry.
int CreateNewFile(const std::string& utf8Path, bool) {
    // A file in the user's own profile folders is the user's alone already. Shared for
    // renaming and deleting, as files are on POSIX systems: a new file is given its name
    // while its writer still holds it.
    const HANDLE file = ::CreateFileW(Wide(utf8Path).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(::GetLastError());
        return -1;
    }
    // On success the descriptor owns the handle, so Close releases it. On failure the handle is
    // closed here and errno becomes EMFILE.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        errno = EMFILE;
    }
    return fd;
}

// Created files get read and write permission.
int OpenForWriting(const std::string& utf8Path, bool truncate) {
    return ::_wopen(Wide(utf8Path).c_str(),
                    _O_WRONLY | _O_CREAT | _O_BINARY | (truncate ? _O_TRUNC : 0),
                    _S_IREAD | _S_IWRITE);
}

int OpenForReading(const std::string& utf8Path) {
    // Shared for writing, renaming and deleting, as files are on POSIX systems: a log kept
    // open while it is followed must not stop the program that writes it from rotating it.
    const HANDLE file = ::CreateFileW(Wide(utf8Path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(::GetLastError());
        std::error_code ignored;
        // When the failed path is a folder, EISDIR replaces whatever error was mapped, as the
        // header promises.
        if (std::filesystem::is_directory(PathFromUtf8(utf8Path), ignored)) {
            errno = EISDIR;  // a folder cannot be opened here at all
        }
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        errno = EMFILE;
    }
    return fd;
}

// The 64-bit offset is split into halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1. Reads
// are capped at 1 GiB (1u << 30) so the size fits a DWORD, so a caller can get fewer bytes than
// asked. End of file surfaces as ERROR_HANDLE_EOF, which is reported as 0.
long long ReadAt(int fd, std::uint64_t offset, char* buffer, std::size_t size) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (!::ReadFile(handle, buffer, static_cast<DWORD>(size > 1u << 30 ? 1u << 30 : size), &got,
                    &at)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) {
            return 0;
        }
        errno = ErrnoOf(::GetLastError());
        return -1;
    }
    return got;
}

// Returns -1 with errno set by _fstat64 on failure.
int StatusOf(int fd, OpenFileStatus& status) {
    struct _stat64 info {};
    if (::_fstat64(fd, &info) != 0) {
        return -1;
    }
    status.regular = (info.st_mode & _S_IFMT) == _S_IFREG;
    status.size = static_cast<std::uintmax_t>(info.st_size);
    return 0;
}

// The same 1 GiB cap keeps the count within unsigned; WriteAll's loop covers short writes.
long long ReadSome(int fd, char* buffer, std::size_t size) {
    return ::_read(fd, buffer, static_cast<unsigned>(size > 1u << 30 ? 1u << 30 : size));
}

long long WriteSome(int fd, const char* bytes, std::size_t size) {
    return ::_write(fd, bytes, static_cast<unsigned>(size > 1u << 30 ? 1u << 30 : size));
}

int Close(int fd) {
    return ::_close(fd);
}

int SyncToDisk(int fd) {
    return ::_commit(fd);
}

int RenameWithoutReplacing(const std::string& fromUtf8, const std::string& toUtf8) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on any existing name.
    if (::MoveFileExW(Wide(fromUtf8).c_str(), Wide(toUtf8).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    return ErrnoOf(::GetLastError());
}

void RemoveFile(const std::string& utf8Path) {
    ::_wunlink(Wide(utf8Path).c_str());
}

// The byte locked sits at offset 0x7FFFFFFF00000000, with length 1. The lock belongs to this
// handle and ends when it is closed. ERROR_LOCK_VIOLATION, another holder, becomes EWOULDBLOCK.
int LockWithoutWaiting(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    // Windows locks bar every other handle from the bytes they cover: one byte far beyond
    // any content is locked, so the file is still read and written as on POSIX systems.
    OVERLAPPED farAway{};
    farAway.OffsetHigh = 0x7FFFFFFF;
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &farAway)) {
        return 0;
    }
    return ::GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : ErrnoOf(::GetLastError());
}

bool IsOpenFileAt(int fd, const std::string& utf8Path) {
    BY_HANDLE_FILE_INFORMATION open{};
    BY_HANDLE_FILE_INFORMATION named{};
    // Opening with access 0 reads only attributes, and full sharing keeps other users unhindered.
    // The file is the same when volume serial and both halves of the file index match. Any failure
    // gives false.
    const HANDLE there = ::CreateFileW(Wide(utf8Path).c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (there == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool same =
        ::GetFileInformationByHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), &open) &&
        ::GetFileInformationByHandle(there, &named) &&
        open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
        open.nFileIndexHigh == named.nFileIndexHigh && open.nFileIndexLow == named.nFileIndexLow;
    ::CloseHandle(there);
    return same;
}

int SyncFolder(const std::string&) {
    return 0;  // a rename is written through (MOVEFILE_WRITE_THROUGH) already
}

// Each file is reopened for writing because flushing a Windows file needs write access. errno is
// saved before _close so the close cannot overwrite the flush's error. The first failure stops the
// loop; an empty list returns 0.
int SyncFolderContents(const std::string&, const std::vector<std::string>& filesUtf8) {
    for (const std::string& file : filesUtf8) {
        const int fd = ::_wopen(Wide(file).c_str(), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            return errno;
        }
        const int synced = ::_commit(fd);
        const int error = errno;
        ::_close(fd);
        if (synced != 0) {
            return error;
        }
    }
    return 0;
}

#else

// O_EXCL with O_CREAT fails on any existing name, a symbolic link included, without following it.
// The mode is further reduced by the umask.
int CreateNewFile(const std::string& utf8Path, bool ownerOnly) {
    return ::open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  ownerOnly ? 0600 : 0666);
}

int OpenForWriting(const std::string& utf8Path, bool truncate) {
    return ::open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0),
                  0666);
}

// The flag stays on the descriptor; for a regular file it changes nothing.
int OpenForReading(const std::string& utf8Path) {
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    return ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

int StatusOf(int fd, OpenFileStatus& status) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return -1;
    }
    status.regular = S_ISREG(info.st_mode);
    status.size = static_cast<std::uintmax_t>(info.st_size);
    return 0;
}

long long ReadSome(int fd, char* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}

long long ReadAt(int fd, std::uint64_t offset, char* buffer, std::size_t size) {
    return ::pread(fd, buffer, size, static_cast<off_t>(offset));
}

long long WriteSome(int fd, const char* bytes, std::size_t size) {
    return ::write(fd, bytes, size);
}

int Close(int fd) {
    return ::close(fd);
}

int SyncToDisk(int fd) {
    return ::fsync(fd);
}

int RenameWithoutReplacing(const std::string& fromUtf8, const std::string& toUtf8) {
    // RENAME_NOREPLACE checks for an existing name and renames in one step, failing with EEXIST.
    if (::renameat2(AT_FDCWD, fromUtf8.c_str(), AT_FDCWD, toUtf8.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the flag: a hard link fails on an existing name as well.
    if (::link(fromUtf8.c_str(), toUtf8.c_str()) != 0) {
        return errno;
    }
    ::unlink(fromUtf8.c_str());
    return 0;
}

void RemoveFile(const std::string& utf8Path) {
    ::unlink(utf8Path.c_str());
}

int LockWithoutWaiting(int fd) {
    // Retries only when a signal interrupts. EAGAIN, another holder, is reported as EWOULDBLOCK.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return errno == EAGAIN ? EWOULDBLOCK : errno;
        }
    }
    return 0;
}

bool IsOpenFileAt(int fd, const std::string& utf8Path) {
    struct stat open {};
    struct stat named {};
    // stat follows links at path. Equal device and inode numbers mean the same file; any failed
    // call gives false.
    return ::fstat(fd, &open) == 0 && ::stat(utf8Path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

namespace {

// errno is captured before close so the close cannot replace the fsync error.
int SyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    return synced == 0 ? 0 : error;
}

}  // namespace

int SyncFolder(const std::string& folderUtf8) {
    // Opening the folder read-only and fsyncing it commits its entries, which are the names just
    // given.
    return SyncPath(folderUtf8, O_RDONLY | O_DIRECTORY);
}

int SyncFolderContents(const std::string& folderUtf8,
                       [[maybe_unused]] const std::vector<std::string>& filesUtf8) {
#ifdef __linux__
    // One flush of the file system holding the folder: the files' contents and names at once.
    const int fd = ::open(folderUtf8.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    // syncfs flushes the whole file system that holds the folder, so the file list goes unused on
    // Linux.
    const int synced = ::syncfs(fd);
    const int error = errno;
    ::close(fd);
    return synced == 0 ? 0 : error;
#else
    // Elsewhere each file is fsynced in turn, then the folder itself; the first error stops the
    // rest.
    for (const std::string& file : filesUtf8) {
        if (const int error = SyncPath(file, O_RDONLY); error != 0) {
            return error;
        }
    }
    return SyncFolder(folderUtf8);
#endif
}

#endif

}  // namespace selvano::platform
