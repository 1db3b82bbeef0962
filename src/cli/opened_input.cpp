/*
 * Opens an input once, reads its first bytes to tell what it holds, and keeps those bytes so the
 * whole input can still be read from its start. bytes_ is built from the saved head and the stream
 * that remains. KindOf and CompressionName classify a head by its leading signature. The name "-"
 * means standard input, which is never closed and never counted as a regular file.
 */
#include "cli/opened_input.h"

#include <array>
#include <cerrno>
#include <utility>

#include "audio/audio_signature.h"
#include "cli/console.h"
#include "platform/file_io.h"

namespace selvano::cli {

namespace {

struct Signature {
    std::string_view magic;
    std::string_view name;
};

constexpr std::string_view kGzipMagic{"\x1f\x8b", 2};
constexpr std::string_view kXzMagic{
    "\xfd"
    "7zXZ\0",
    6};
// Compressions that the program cannot unpack, told by name.
constexpr std::array<Signature, 5> kOtherCompressions{{
    {"BZh", "bzip2"},
    {std::string_view("\x28\xb5\x2f\xfd", 4), "zstd"},
    {"LZIP", "lzip"},
    {std::string_view("\x04\x22\x4d\x18", 4), "LZ4"},
    {std::string_view("PK\x03\x04", 4), "Zip"},
}};

}  // namespace

InputKind KindOf(std::string_view head) {
    // Audio is checked first. gzip and xz get kinds of their own, since they can be unpacked; any
    // other known signature only marks the input as compressed.
    if (LooksLikeAudio(head)) {
        return InputKind::Recording;
    }
    if (head.starts_with(kGzipMagic)) {
        return InputKind::Gzip;
    }
    if (head.starts_with(kXzMagic)) {
        return InputKind::Xz;
    }
    return CompressionName(head).empty() ? InputKind::Text : InputKind::OtherCompressed;
}

// gzip and xz are named here too, so a note can name every known compression; the first matching
// signature wins, and an empty view means none matched.
std::string_view CompressionName(std::string_view head) {
    if (head.starts_with(kGzipMagic)) {
        return "gzip";
    }
    if (head.starts_with(kXzMagic)) {
        return "xz";
    }
    for (const Signature& signature : kOtherCompressions) {
        if (head.starts_with(signature.magic)) {
            return signature.name;
        }
    }
    return {};
}

std::unique_ptr<OpenedInput> OpenedInput::Open(const std::string& name, int& error) {
    const bool isStdin = name == "-";
    errno = 0;
    std::FILE* stream = isStdin ? stdin : OpenInput(name);
    if (stream == nullptr) {
        // EIO stands in when the open failed without setting errno, so the caller always gets a
        // nonzero error number.
        error = errno != 0 ? errno : EIO;
        return nullptr;
    }
    std::string head(kInputHeadBytes, '\0');
    errno = 0;
    // A short read is not an error: a head shorter than kInputHeadBytes just means a small input.
    // Only ferror counts as a failure.
    head.resize(std::fread(head.data(), 1, head.size(), stream));
    if (std::ferror(stream) != 0) {
        error = errno != 0 ? errno : EIO;
        // On failure a stream that was opened here is closed; standard input stays open.
        if (!isStdin) {
            std::fclose(stream);
        }
        return nullptr;
    }
#ifdef _WIN32
    const int fd = _fileno(stream);
#else
    const int fd = fileno(stream);
#endif
    platform::OpenFileStatus status;
    // Only a named file whose status could be read counts as regular.
    const bool regular = !isStdin && platform::StatusOf(fd, status) == 0 && status.regular;
    return std::unique_ptr<OpenedInput>(
        new OpenedInput(stream, !isStdin, std::move(head), regular));
}

OpenedInput::OpenedInput(std::FILE* stream, bool ownsStream, std::string head, bool regular)
    : stream_(stream),
      ownsStream_(ownsStream),
      head_(std::move(head)),
      regular_(regular),
      rest_(stream),
      bytes_(head_, rest_) {}

// Only a stream that Open itself opened is closed; standard input is left open.
OpenedInput::~OpenedInput() {
    if (ownsStream_) {
        std::fclose(stream_);
    }
}

}  // namespace selvano::cli
