#include "cli/line_reader.h"

#include <cerrno>
#include <string>

#include "records/line_assembler.h"

namespace selvano::cli {

int ReadLines(std::FILE* stream, const std::function<void(std::string_view)>& visit,
              std::size_t blockSize) {
    LineAssembler lines;
    const int error = ReadBlocks(
        stream, [&](std::string_view block) { lines.Feed(block, visit); }, blockSize);
    if (error == 0) {
        lines.Finish(visit);
    }
    return error;
}

int ReadBlocks(std::FILE* stream, const std::function<void(std::string_view)>& take,
               std::size_t blockSize) {
    std::string block(blockSize, '\0');
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), stream);
        if (got == 0) {
            break;
        }
        take(std::string_view(block).substr(0, got));
    }
    if (std::ferror(stream) != 0) {
        return errno != 0 ? errno : EIO;
    }
    return 0;
}

}  // namespace selvano::cli
