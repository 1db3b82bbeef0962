#include "cli/line_chunk_reader.h"

#include <cstring>

#include "records/line_chunk.h"

namespace selvano::cli {

namespace {

// Room before the text read, for the line completed from the chunk before: in its normal
// form at most a frame line's worth of bytes plus one, then CR and LF.
constexpr std::size_t kRoom = 128;

}  // namespace

LineChunkReader::LineChunkReader(ByteSource& bytes, std::size_t chunkBytes)
    : bytes_(bytes), chunkBytes_(chunkBytes) {}

LineChunkReader::LineChunkReader(std::FILE* stream, std::size_t chunkBytes)
    : ownBytes_(std::make_unique<FileSource>(stream)),
      bytes_(*ownBytes_),
      chunkBytes_(chunkBytes) {}

std::string_view LineChunkReader::Next(std::string& buffer) {
    const auto ignore = [](std::string_view) {};
    while (!finished_) {
        if (buffer.size() != kRoom + chunkBytes_) {
            buffer.resize(kRoom + chunkBytes_);
        }
        char* const text = buffer.data() + kRoom;
        const std::size_t got = bytes_.Read(text, chunkBytes_);
        if (got == 0) {
            finished_ = true;
            if (bytes_.Error() != 0) {
                error_ = bytes_.Error();
                return {};
            }
            std::string last;
            partial_.Finish([&](std::string_view line) { AppendWholeLine(last, line); });
            buffer = std::move(last);
            return buffer;
        }
        const std::string_view read(text, got);
        const std::size_t firstEnd = read.find('\n');
        if (firstEnd == std::string_view::npos) {
            partial_.Feed(read, ignore);
            carrying_ = true;
            continue;
        }
        std::size_t begin = kRoom;
        if (carrying_) {
            // The completed line takes the place of its last piece, just before the rest.
            std::string completed;
            partial_.Feed(read.substr(0, firstEnd + 1),
                          [&](std::string_view line) { AppendWholeLine(completed, line); });
            begin = kRoom + firstEnd + 1 - completed.size();
            std::memcpy(buffer.data() + begin, completed.data(), completed.size());
            carrying_ = false;
        }
        const std::size_t lastEnd = read.rfind('\n');
        if (lastEnd + 1 < got) {
            partial_.Feed(read.substr(lastEnd + 1), ignore);
            carrying_ = true;
        }
        return std::string_view(buffer).substr(begin, kRoom + lastEnd + 1 - begin);
    }
    return {};
}

}  // namespace selvano::cli
