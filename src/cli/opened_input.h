// An input of the command line opened once. Its first bytes are read to tell what it holds
// (a recording, a compressed log, a text log) and then handed on with the rest of the
// stream, so that a pipe, a FIFO or /dev/stdin loses nothing to the look.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "cli/byte_source.h"

namespace selvano::cli {

// Bytes read from the start of an input to tell what it holds.
inline constexpr std::size_t kInputHeadBytes = 16;

enum class InputKind {
    Text,
    Recording,  // audio/audio_signature.h
    Gzip,
    Xz,
    OtherCompressed,  // bzip2, zstd, lzip, LZ4, Zip: no reader of ours
};

// What the first bytes of an input say it holds.
InputKind KindOf(std::string_view head);

// The name of a compression the program cannot unpack, for the operator.
std::string_view CompressionName(std::string_view head);

class OpenedInput {
  public:
    // Opens the input called name ("-": standard input) and reads its first bytes; nullptr
    // with the error number in error when it cannot be opened or read.
    static std::unique_ptr<OpenedInput> Open(const std::string& name, int& error);

    ~OpenedInput();
    OpenedInput(const OpenedInput&) = delete;
    OpenedInput& operator=(const OpenedInput&) = delete;

    // Its first bytes (all of it, when it is shorter).
    const std::string& Head() const { return head_; }
    InputKind Kind() const { return KindOf(head_); }

    // A regular file, which can be opened again by its name and read from its start; a
    // pipe, a FIFO or a terminal can be read only through Bytes().
    bool IsRegularFile() const { return regular_; }

    // All of its bytes: Head() first, then the rest of the stream. Read only once.
    ByteSource& Bytes() { return bytes_; }

    // The stream the bytes after Head() come from.
    std::FILE* Rest() const { return stream_; }

  private:
    OpenedInput(std::FILE* stream, bool ownsStream, std::string head, bool regular);

    std::FILE* stream_;
    bool ownsStream_;
    std::string head_;
    bool regular_;
    FileSource rest_;
    HeadThenRest bytes_;
};

}  // namespace selvano::cli
