/*
 * Walks the chunk list of a RIFF, RIFX, RF64 or AIFF file, starting at byte 12, to find where its
 * audio starts and how many bytes the header promises. ChunkReader reads fields at absolute
 * offsets and turns them into numbers in the file's byte order. FindDataChunk chooses that order
 * from the four-byte form tag, then steps from one chunk header to the next by each chunk's size
 * until it meets the audio chunk.
 */
#include "audio/data_chunk.h"

#include <array>
#include <string_view>

namespace selvano {

namespace {

// A file of more chunks than this before its data is no recording worth walking further.
constexpr int kMostChunks = 100000;

class ChunkReader {
  public:
    ChunkReader(std::istream& file, bool big_endian) : file_(file), big_endian_(big_endian) {}

    // clear() resets the end-of-file and failure flags an earlier short read left behind;
    // otherwise the seek and read would do nothing. Returns false when fewer than count bytes
    // arrive.
    bool Read(std::uint64_t at, std::size_t count, std::array<unsigned char, 8>& out) {
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(at));
        file_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
        return file_.gcount() == static_cast<std::streamsize>(count);
    }

    // Bytes 01 02 00 00 give 513 read little-endian, and 16,908,288 read big-endian.
    std::uint64_t Number(const unsigned char* bytes, int size) const {
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            const int at = big_endian_ ? i : size - 1 - i;
            value = (value << 8) | bytes[at];
        }
        return value;
    }

  private:
    std::istream& file_;
    bool big_endian_;
};

std::string_view Tag(const std::array<unsigned char, 8>& bytes, std::size_t at = 0) {
    return {reinterpret_cast<const char*>(bytes.data()) + at, 4};
}

}  // namespace

std::optional<DataChunk> FindDataChunk(std::istream& file) {
    std::array<unsigned char, 8> bytes{};
    // Only the tag is read through this reader, so its byte order does not matter.
    ChunkReader head(file, false);
    if (!head.Read(0, 4, bytes)) {
        return std::nullopt;
    }
    const std::string_view form = Tag(bytes);
    const bool riff = form == "RIFF" || form == "RIFX" || form == "RF64";
    const bool aiff = form == "FORM";
    if (!riff && !aiff) {
        return std::nullopt;
    }
    // RIFX and AIFF store numbers big-endian; RIFF and RF64 store them little-endian.
    const bool big_endian = form == "RIFX" || aiff;
    ChunkReader chunks(file, big_endian);
    std::optional<std::uint64_t> rf64_data;  // RF64 keeps its 64-bit sizes in a ds64 chunk
    std::uint64_t at = 12;
    for (int i = 0; i < kMostChunks && chunks.Read(at, 8, bytes); ++i) {
        const std::string_view id = Tag(bytes);
        const std::uint64_t size = chunks.Number(bytes.data() + 4, 4);
        if (id == "ds64" && form == "RF64") {
            std::array<unsigned char, 8> data_size{};
            // The 64-bit data size is read eight bytes into the ds64 body. It counts only for RF64
            // and only when ds64 comes before the data chunk.
            if (chunks.Read(at + 16, 8, data_size)) {
                rf64_data = chunks.Number(data_size.data(), 8);
            }
        } else if (riff && id == "data") {
            DataChunk chunk;
            chunk.offset = at + 8;
            chunk.declared = size;
            // A size of all ones defers to ds64. With no ds64 size read earlier, the audio is
            // taken to run to the end of the file.
            if (size == 0xFFFFFFFF) {
                chunk.to_end = !rf64_data;
                chunk.declared = rf64_data.value_or(0);
            }
            if (form != "RF64") {
                chunk.size_field = at + 4;
            }
            return chunk;
        } else if (aiff && id == "SSND") {
            // The audio follows an offset and a block size, and skips the offset's bytes.
            std::array<unsigned char, 8> fields{};
            if (!chunks.Read(at + 8, 8, fields) || size < 8) {
                return std::nullopt;
            }
            const std::uint64_t skip = chunks.Number(fields.data(), 4);
            DataChunk chunk;
            chunk.offset = at + 16 + skip;
            // An SSND chunk of size 1008 with offset 0 puts the audio at at+16 and declares 1000
            // bytes. An offset beyond the chunk declares 0.
            chunk.declared = size - 8 > skip ? size - 8 - skip : 0;
            return chunk;
        }
        // A chunk of size 17 at offset 12 puts the next header at 12+8+17+1 = 38.
        at += 8 + size + (size & 1);  // chunks are padded to an even length
    }
    return std::nullopt;
}

}  // namespace selvano
