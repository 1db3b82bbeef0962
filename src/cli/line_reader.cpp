/*
 * Turns a byte source into lines. ReadBlocks pulls fixed-size blocks and hands each one on as it
 * arrives. ReadLines feeds those blocks through a LineAssembler, which calls visit once per line.
 * The FILE* overload only wraps the stream in a FileSource.
 */
#include "cli/line_reader.h"

#include <string>

#include "records/line_assembler.h"

namespace selvano::cli {

int ReadLines(ByteSource& bytes, const std::function<void(std::string_view)>& visit,
              std::size_t blockSize) {
    LineAssembler lines;
    const int error = ReadBlocks(
        bytes, [&](std::string_view block) { lines.Feed(block, visit); }, blockSize);
    // A partial last line is handed out only when the stream ended cleanly; after a read error the
    // lines already visited stand and the partial one is dropped.
    if (error == 0) {
        lines.Finish(visit);
    }
    return error;
}

int ReadLines(std::FILE* stream, const std::function<void(std::string_view)>& visit,
              std::size_t blockSize) {
    FileSource bytes(stream);
    return ReadLines(bytes, visit, blockSize);
}

int ReadBlocks(ByteSource& bytes, const std::function<void(std::string_view)>& take,
               std::size_t blockSize) {
    std::string block(blockSize, '\0');
    for (;;) {
        const std::size_t got = bytes.Read(block.data(), block.size());
        if (got > 0) {
            take(std::string_view(block).substr(0, got));
        }
        // A read shorter than the block ends the loop. For example, with 1 MiB blocks a 2.5 MiB
        // input reads 1, 1, then 0.5 MiB. An input of exactly 2 MiB needs a third read that
        // returns 0.
        if (got < block.size()) {
            break;
        }
    }
    return bytes.Error();
}

}  // namespace selvano::cli
