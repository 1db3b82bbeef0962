/*
 * Wraps a packed ByteSource in one that yields the unpacked bytes of gzip or xz data, each kind
 * compiled in only when its library is. The Unpacker base reads the packed input in blocks, tracks
 * the unread part through next_ and available_, and keeps the first failure with its reason. Each
 * subclass's Read hands that block to its library's stream and moves next_ and available_ on by
 * what the library took. CanUnpack and Unpacked agree on every kind: Unpacked returns nullptr
 * exactly where CanUnpack says false.
 */
#include "cli/unpacked_source.h"

#include <array>
#include <cerrno>
#include <string>

#ifdef SELVANO_WITH_ZLIB
#include <zlib.h>
#endif
#ifdef SELVANO_WITH_LZMA
#include <lzma.h>
#endif

namespace selvano::cli {

namespace {

// What both unpackers share: the packed bytes read in blocks, and the failure told.
class Unpacker : public ByteSource {
  public:
    explicit Unpacker(ByteSource& packed) : packed_(packed) {}
    int Error() const override { return error_; }
    // Falls back to the base class's reason when no unpacking failure was recorded.
    std::string Reason() const override { return reason_.empty() ? ByteSource::Reason() : reason_; }

  protected:
    // Refills the packed block when it is used up; false at the end of the packed input.
    bool Refill() {
        // A new block is read only when the current one is used up and the packed input has not
        // ended; otherwise this just reports whether unread bytes remain.
        if (available_ > 0 || ended_) {
            return available_ > 0;
        }
        available_ = packed_.Read(block_.data(), block_.size());
        next_ = block_.data();
        if (packed_.Error() != 0) {
            // The error is recorded, but any bytes read along with it are still handed on.
            Fail(packed_.Error(), packed_.Reason());
        }
        // A short read marks the end, so no further read is tried: 1000 bytes ends it, while a
        // full 65536 leaves it open.
        ended_ = available_ < block_.size();
        return available_ > 0;
    }

    void Fail(int error, std::string reason) {
        // Only the first failure is kept; later calls do not overwrite its number or reason.
        if (error_ == 0) {
            error_ = error;
            reason_ = std::move(reason);
        }
    }

    std::array<char, 1 << 16> block_{};
    const char* next_ = nullptr;
    std::size_t available_ = 0;
    bool ended_ = false;  // the packed input has no more bytes
    // Once set, Read's loop does not run and it returns 0.
    bool finished_ = false;
    int error_ = 0;

  private:
    ByteSource& packed_;
    std::string reason_;
};

#ifdef SELVANO_WITH_ZLIB
class GzipSource final : public Unpacker {
  public:
    explicit GzipSource(ByteSource& packed) : Unpacker(packed) {
        // 15 + 16: the gzip wrapper, with the largest window.
        if (inflateInit2(&stream_, 15 + 16) != Z_OK) {
            Fail(ENOMEM, "cannot start unpacking gzip data");
            finished_ = true;
        }
    }
    ~GzipSource() override { inflateEnd(&stream_); }

    std::size_t Read(char* into, std::size_t size) override {
        std::size_t got = 0;
        while (got < size && !finished_ && error_ == 0) {
            if (!Refill()) {
                // Running out of packed input is an error only inside a member; an empty input, or
                // one that ends right after a member, ends cleanly with no error.
                if (error_ == 0 && memberOpen_) {
                    Fail(EIO, "the gzip data ends early (the file is cut short)");
                }
                finished_ = true;
                break;
            }
            stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next_));
            stream_.avail_in = static_cast<uInt>(available_);
            stream_.next_out = reinterpret_cast<Bytef*>(into + got);
            // avail_out is an unsigned int, so one pass is capped at 1 << 30 bytes; the loop
            // carries on with the rest.
            stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(size - got, 1u << 30));
            const std::size_t room = stream_.avail_out;
            // Set before inflate, so a member that has begun counts as open if the input then runs
            // out.
            memberOpen_ = true;
            const int result = inflate(&stream_, Z_NO_FLUSH);
            // What inflate wrote is the room it had minus what is left: room 4096 with 96 left
            // adds 4000.
            got += room - stream_.avail_out;
            next_ = reinterpret_cast<const char*>(stream_.next_in);
            available_ = stream_.avail_in;
            if (result == Z_STREAM_END) {
                memberOpen_ = false;
                // Another member may follow, as `cat a.gz b.gz` makes; anything else ends it.
                if (Refill() && static_cast<unsigned char>(*next_) == 0x1f) {
                    inflateReset(&stream_);
                } else {
                    finished_ = true;
                }
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                Fail(EIO, std::string("the gzip data is damaged (") +
                              (stream_.msg != nullptr ? stream_.msg : "unreadable") + ")");
            }
        }
        return got;
    }

  private:
    z_stream stream_{};
    bool memberOpen_ = false;
};
#endif

#ifdef SELVANO_WITH_LZMA
class XzSource final : public Unpacker {
  public:
    explicit XzSource(ByteSource& packed) : Unpacker(packed) {
        // UINT64_MAX sets no memory limit; LZMA_CONCATENATED reads several xz streams one after
        // another as one.
        if (lzma_stream_decoder(&stream_, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) {
            Fail(ENOMEM, "cannot start unpacking xz data");
            finished_ = true;
        }
    }
    ~XzSource() override { lzma_end(&stream_); }

    std::size_t Read(char* into, std::size_t size) override {
        std::size_t got = 0;
        while (got < size && !finished_ && error_ == 0) {
            // more turns false once the packed input is used up. The decoder is then told to
            // finish, so a stream cut short shows as LZMA_BUF_ERROR.
            const bool more = Refill();
            if (error_ != 0) {
                break;
            }
            stream_.next_in = reinterpret_cast<const std::uint8_t*>(next_);
            stream_.avail_in = available_;
            stream_.next_out = reinterpret_cast<std::uint8_t*>(into + got);
            stream_.avail_out = size - got;
            const lzma_ret result = lzma_code(&stream_, more ? LZMA_RUN : LZMA_FINISH);
            got += (size - got) - stream_.avail_out;
            next_ = reinterpret_cast<const char*>(stream_.next_in);
            available_ = stream_.avail_in;
            if (result == LZMA_STREAM_END) {
                finished_ = true;
            } else if (result == LZMA_BUF_ERROR && !more) {
                Fail(EIO, "the xz data ends early (the file is cut short)");
            } else if (result != LZMA_OK && result != LZMA_BUF_ERROR) {
                Fail(EIO, result == LZMA_MEM_ERROR ? "not enough memory to unpack the xz data"
                                                   : "the xz data is damaged");
            }
        }
        return got;
    }

  private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
};
#endif

}  // namespace

// Any compression name not listed below gets "unzip -p"; gzip, for example, ends with "e.g. with
// gzip -dc FILE | selvano-cli".
std::string CompressedNote(std::string_view name, std::string_view head) {
    const std::string_view compression = CompressionName(head);
    std::string note = "'";
    note += name;
    note += "' is compressed with ";
    note += compression;
    note += ", which this build of selvano-cli does not unpack; unpack it first, e.g. with ";
    note += compression == "gzip"    ? "gzip -dc"
            : compression == "xz"    ? "xz -dc"
            : compression == "bzip2" ? "bzip2 -dc"
            : compression == "zstd"  ? "zstd -dc"
            : compression == "lzip"  ? "lzip -dc"
            : compression == "LZ4"   ? "lz4 -dc"
                                     : "unzip -p";
    note += " FILE | selvano-cli";
    return note;
}

bool CanUnpack(InputKind kind) {
#ifdef SELVANO_WITH_ZLIB
    if (kind == InputKind::Gzip) {
        return true;
    }
#endif
#ifdef SELVANO_WITH_LZMA
    if (kind == InputKind::Xz) {
        return true;
    }
#endif
    (void)kind;
    return false;
}

std::unique_ptr<ByteSource> Unpacked(InputKind kind, ByteSource& packed) {
#ifdef SELVANO_WITH_ZLIB
    if (kind == InputKind::Gzip) {
        return std::make_unique<GzipSource>(packed);
    }
#endif
#ifdef SELVANO_WITH_LZMA
    if (kind == InputKind::Xz) {
        return std::make_unique<XzSource>(packed);
    }
#endif
    (void)kind;
    (void)packed;
    return nullptr;
}

}  // namespace selvano::cli
