// Decoding a log in chunks of whole lines, so that the chunks can be decoded side by side:
// a quick pass over a chunk tells the run's state after it, which the next chunk starts
// from, and the chunks' rows are then written in order.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "records/frame_writer.h"
#include "records/line_end.h"
#include "records/log_decoder.h"
#include "records/plain_frame_rows.h"

namespace selvano {

// Calls visit(line) for each line of lines, text made of whole lines that each end in LF.
template <typename Visit>
void ForEachWholeLine(std::string_view lines, Visit&& visit) {
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start);
        visit(WithoutLineEnd(lines.substr(start, end - start)));
        start = end + 1;
    }
}

// Calls plain(line) for each line of lines (as ForEachWholeLine hands them out) that
// PlainFrameRows takes, and other(line) for every other line, in order. Most lines of a log
// are plain frame lines, and they are told by their characters and the LF right after
// them, without a search for their end.
template <typename Plain, typename Other>
void ForEachWholeLineSorted(std::string_view lines, Plain&& plain, Other&& other) {
    constexpr auto kLength = static_cast<std::size_t>(kFrameLineLength);
    const char* p = lines.data();
    const char* const end = p + lines.size();
    while (p != end) {
        if (static_cast<std::size_t>(end - p) > kLength && p[kLength] == '\n' &&
            PlainFrameRows::Takes({p, kLength})) {
            plain(std::string_view(p, kLength));
            p += kLength + 1;
            continue;
        }
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const std::string_view line = WithoutLineEnd({p, static_cast<std::size_t>(lf - p)});
        if (PlainFrameRows::Takes(line)) {
            plain(line);
        } else {
            other(line);
        }
        p = lf + 1;
    }
}

// Appends line and an LF to lines so that ForEachWholeLine hands back line as it is; a
// line ending in CR keeps it, since the CR before an LF is taken as part of the line end.
void AppendWholeLine(std::string& lines, std::string_view line);

// Where a run stands after a chunk: how many lines the chunk had, and the run's state.
// Only the last frame that gives a resistance is decoded; the others are only counted.
std::uint64_t SkipWholeLines(std::string_view lines, RunState& state);

// Decodes chunks of one run's inputs into rows, as LogDecoder with writer would. Plain frame
// lines are written from tables (PlainFrameRows), every other line by the decoder.
class ChunkDecoder {
  public:
    explicit ChunkDecoder(std::unique_ptr<FrameWriter> writer);

    // Appends to out the rows of lines (whole lines, each ending in LF) of the input name,
    // the first of them being line firstLine; the run goes on from state.
    void Decode(std::string_view lines, std::string_view name, std::uint64_t firstLine,
                RunState& state, std::string& out);

  private:
    std::unique_ptr<FrameWriter> writer_;
    PlainFrameRows plainRows_;
    OutputBuffer buffer_;
    LogDecoder decoder_;
};

}  // namespace selvano
