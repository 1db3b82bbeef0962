/*
 * Splits a run's decoding into chunks of whole lines. AppendWholeLine writes a line so that it
 * reads back unchanged. SkipWholeLines is the quick pass that counts a chunk's lines and frames
 * and finds the resistance it carries on. ChunkDecoder writes a chunk's rows from a given
 * RunState: plain lines go to PlainFrameRows, other lines to LogDecoder, and both append to one
 * OutputBuffer.
 */
#include "records/line_chunk.h"

#include <cmath>
#include <utility>

#include "decoder/frame_line.h"
#include "decoder/frame_lines.h"

namespace selvano {

void AppendWholeLine(std::string& lines, std::string_view line) {
    lines += line;
    // WithoutLineEnd strips one CR before the LF, so a line ending in CR gets a second one: "ab\r"
    // is stored as "ab\r\r\n" and read back as "ab\r".
    if (!line.empty() && line.back() == '\r') {
        lines += '\r';
    }
    lines += '\n';
}

std::uint64_t SkipWholeLines(std::string_view lines, RunState& state) {
    std::uint64_t count = 0;
    std::string normalised;
    ForEachWholeLineSorted(
        lines,
        [&](std::string_view) {
            ++count;
            ++state.frames;
        },
        [&](std::string_view line) {
            ++count;
            // As in LogDecoder::DecodeLine, an other line counts as a frame only when it
            // normalises to a frame line.
            if (NormaliseFrameLine(line, normalised)) {
                ++state.frames;
            }
        });
    // The resistance carried on is the one of the last frame that gives one.
    for (std::size_t end = lines.size(); end > 0;) {
        // end is one past the LF of the line; npos + 1 is 0, the first line's start.
        const std::size_t start = end >= 2 ? lines.rfind('\n', end - 2) + 1 : 0;
        if (NormaliseFrameLine(WithoutLineEnd(lines.substr(start, end - 1 - start)), normalised)) {
            FrameRecord record;
            // ohms starts as NaN, so a number after decoding marks a frame that gave a resistance;
            // if no line does, state keeps the resistance it came in with.
            double ohms = std::nan("");
            DecodeFrameLine(normalised, record, ohms);
            if (!std::isnan(ohms)) {
                state.thermistorOhms = ohms;
                break;
            }
        }
        end = start;
    }
    return count;
}

ChunkDecoder::ChunkDecoder(std::unique_ptr<FrameWriter> writer)
    : writer_(std::move(writer)), plainRows_(*writer_), decoder_(*writer_, buffer_) {}

void ChunkDecoder::Decode(std::string_view lines, std::string_view name, std::uint64_t firstLine,
                          RunState& state, std::string& out) {
    // The caller's string is swapped into the buffer so that both writers append to it in place,
    // and the second swap hands it back.
    std::swap(buffer_.Text(), out);
    // The run is loaded into the decoder and copied back afterwards. Plain rows advance run.frames
    // and carry run.thermistorOhms through references to it, so both paths share one frame count
    // and one resistance.
    decoder_.State() = state;
    RunState& run = decoder_.State();
    std::uint64_t lineNumber = firstLine;
    ForEachWholeLineSorted(
        lines,
        [&](std::string_view line) {
            plainRows_.Append(buffer_.Text(), name, lineNumber++, ++run.frames, line,
                              run.thermistorOhms);
        },
        [&](std::string_view line) { decoder_.DecodeLine(line, name, lineNumber++); });
    state = run;
    std::swap(buffer_.Text(), out);
}

}  // namespace selvano
