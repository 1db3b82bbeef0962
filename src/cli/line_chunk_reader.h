#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "cli/byte_source.h"
#include "records/line_assembler.h"

namespace selvano::cli {

// Reads a stream in chunks of whole lines, each ending in LF, with the lines that
// ReadLines would hand out: a line cut by a chunk's end is put whole at the start of the
// next chunk (in its normal form, as LineAssembler gives it, when it arrived in pieces),
// and a last line without LF makes a chunk of its own. Memory stays flat however long a line.
class LineChunkReader {
  public:
    LineChunkReader(ByteSource& bytes, std::size_t chunkBytes);
    LineChunkReader(std::FILE* stream, std::size_t chunkBytes);

    // Reads the next chunk into buffer (reused from call to call) and returns its lines;
    // an empty view at the end of the stream, or when reading failed (Error() says why).
    std::string_view Next(std::string& buffer);

    // 0, or the error number when reading stopped because the stream failed; the partial
    // line read before is then dropped.
    int Error() const { return error_; }

  private:
    std::unique_ptr<ByteSource> ownBytes_;  // of a stream given as such
    ByteSource& bytes_;
    std::size_t chunkBytes_;
    LineAssembler partial_;
    bool carrying_ = false;  // partial_ holds the start of a line
    bool finished_ = false;
    int error_ = 0;
};

}  // namespace selvano::cli
