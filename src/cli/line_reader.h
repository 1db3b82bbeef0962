#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string_view>

#include "cli/byte_source.h"

namespace selvano::cli {

// Reads a stream in blocks and hands its lines to visit one by one, as LineAssembler hands
// them out: memory stays flat however long the input, and however long one line of it. A
// last line without LF is a line too. Returns 0, or the error number when reading stopped
// because the stream failed (the lines read before are handed out, a partial one is not).
int ReadLines(ByteSource& bytes, const std::function<void(std::string_view)>& visit,
              std::size_t blockSize = std::size_t{1} << 20);
int ReadLines(std::FILE* stream, const std::function<void(std::string_view)>& visit,
              std::size_t blockSize = std::size_t{1} << 20);

// Reads a stream in blocks and hands each to take as it comes. Returns 0 at the end of the
// stream, or the error number when reading failed.
int ReadBlocks(ByteSource& bytes, const std::function<void(std::string_view)>& take,
               std::size_t blockSize = std::size_t{1} << 20);

}  // namespace selvano::cli
