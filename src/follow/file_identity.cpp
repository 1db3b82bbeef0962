#include "follow/file_identity.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace selvano {

#ifdef _WIN32

namespace {

// The system's error as the portable error it is, so the operator reads the same reason
// on every system ("No such file or directory").
std::error_code PortableError(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return std::make_error_code(std::errc::no_such_file_or_directory);
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return std::make_error_code(std::errc::permission_denied);
        default:
            return std::error_code(static_cast<int>(error), std::system_category());
    }
}

}  // namespace

// Windows has no inode numbers: the volume's serial number and the file's index on it name
// a file the same way.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path, std::error_code& error) {
    const HANDLE file =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = PortableError(::GetLastError());
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = ::GetFileInformationByHandle(file, &information) != 0;
    const DWORD failure = ::GetLastError();
    ::CloseHandle(file);
    if (!known) {
        error = PortableError(failure);
        return std::nullopt;
    }
    error.clear();
    return FileIdentity{
        information.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

bool StillNamed(int) {
    return true;  // a followed log is not held open between looks here
}

#else

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path, std::error_code& error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    error.clear();
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
}

bool StillNamed(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) != 0 || status.st_nlink > 0;
}

#endif

}  // namespace selvano
