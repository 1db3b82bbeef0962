// The bytes of one input, read once from its start to its end: from a stream, after the
// bytes already read from its start, or unpacked from a compressed one.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace selvano::cli {

class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // Reads up to size bytes into `into`; fewer only at the end of the input or when
    // reading failed, 0 once it has ended.
    virtual std::size_t Read(char* into, std::size_t size) = 0;

    // 0, or the error number once reading failed.
    virtual int Error() const = 0;

    // Why reading failed, in words for the operator.
    virtual std::string Reason() const;
};

// The bytes of a C stream.
class FileSource final : public ByteSource {
  public:
    explicit FileSource(std::FILE* stream) : stream_(stream) {}
    std::size_t Read(char* into, std::size_t size) override;
    int Error() const override { return error_; }

  private:
    std::FILE* stream_;
    int error_ = 0;
};

// Bytes already read from the start of an input, then the rest of it: an input is read
// only once, so a pipe loses nothing to the look at its first bytes.
class HeadThenRest final : public ByteSource {
  public:
    HeadThenRest(std::string head, ByteSource& rest) : head_(std::move(head)), rest_(rest) {}
    std::size_t Read(char* into, std::size_t size) override;
    int Error() const override { return rest_.Error(); }
    std::string Reason() const override { return rest_.Reason(); }

  private:
    std::string head_;
    std::size_t handedOut_ = 0;
    ByteSource& rest_;
};

}  // namespace selvano::cli
