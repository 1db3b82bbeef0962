#include "cli/line_reader.h"

#include <cerrno>
#include <string>

#include "records/line_assembler.h"

namespace selvano::cli {

int ReadLines(std::FILE* stream, const std::function<void(std::string_view)>& visit,
              std::size_t blockSize) {
    std::string block(blockSize, '\0');
    LineAssembler lines;
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), stream);
        if (got == 0) {
            break;
        }
        lines.Feed(std::string_view(block).substr(0, got), visit);
    }
    if (std::ferror(stream) != 0) {
        return errno != 0 ? errno : EIO;
    }
    lines.Finish(visit);
    return 0;
}

}  // namespace selvano::cli
