/*
 * Opens the --output file so that a free name becomes a new file, a regular file already there is
 * emptied only when replace is set and never when it is one of the inputs, and anything else (a
 * device, a named pipe) is written without emptying. Open hands back an OutputFile that owns a
 * stdio stream. Moving it takes the stream along and leaves the source empty. Close or the
 * destructor then closes that stream once.
 */
#include "cli/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/file_io.h"

namespace selvano::cli {

namespace {

namespace fs = std::filesystem;

Unexpected<std::string> CannotWrite(const std::string& path, int error) {
    return Unexpected("cannot write '" + path + "': " + std::strerror(error));
}

// True when path is the same file as any input but "-". A failed comparison, such as a path that
// does not exist yet, counts as no match, because this overload of fs::equivalent reports the
// error in its error_code instead of throwing.
bool IsOneOf(const std::string& path, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        std::error_code error;
        if (input != "-" &&
            fs::equivalent(platform::PathFromUtf8(path), platform::PathFromUtf8(input), error)) {
            return true;
        }
    }
    return false;
}

}  // namespace

Expected<OutputFile, std::string> OutputFile::Open(const std::string& path, bool replace,
                                                   const std::vector<std::string>& inputs) {
    int fd = platform::CreateNewFile(path);
    // Only a name that is taken (EEXIST) is checked against the inputs; any other failure of
    // CreateNewFile goes straight to the error below.
    if (fd < 0 && errno == EEXIST) {
        if (IsOneOf(path, inputs)) {
            return Unexpected("'" + path + "' is also an input: write the records to another file");
        }
        // Opened without emptying it first: only a regular file is emptied, and only when
        // the user asked for that.
        fd = platform::OpenForWriting(path, false);
        platform::OpenFileStatus status;
        // When the status cannot be read, or the file is no regular file, the descriptor opened
        // without emptying is kept and written as it is.
        if (fd >= 0 && platform::StatusOf(fd, status) == 0 && status.regular) {
            platform::Close(fd);
            if (!replace) {
                return Unexpected("'" + path +
                                  "' exists already: name a new file, or add --force to "
                                  "replace it");
            }
            // The first descriptor is closed already. A failure here leaves fd negative for the
            // check below.
            fd = platform::OpenForWriting(path, true);
        }
    }
    if (fd < 0) {
        return CannotWrite(path, errno);
    }
#ifdef _WIN32
    std::FILE* stream = ::_fdopen(fd, "wb");
#else
    std::FILE* stream = ::fdopen(fd, "wb");
#endif
    if (stream == nullptr) {
        // errno is saved before Close, which may change it.
        const int error = errno;
        platform::Close(fd);
        return CannotWrite(path, error);
    }
    return OutputFile(stream);
}

OutputFile::OutputFile(OutputFile&& other) noexcept : stream_(other.stream_) {
    other.stream_ = nullptr;
}

OutputFile::~OutputFile() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
}

bool OutputFile::Close() {
    std::FILE* stream = stream_;
    stream_ = nullptr;
    // errno is zeroed first, so after a false return it holds only what fclose set. A file already
    // closed or moved from counts as written.
    errno = 0;
    return stream == nullptr || std::fclose(stream) == 0;
}

}  // namespace selvano::cli
