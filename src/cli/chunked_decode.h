#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/stream_decode.h"
#include "records/frame_writer.h"
#include "records/line_chunk.h"
#include "records/log_decoder.h"
#include "records/output_buffer.h"

namespace selvano::cli {

// Decodes text logs on every core: the stream is read in chunks of whole lines; a quick
// pass over each chunk tells where the run stands after it (lines, frames, carried
// resistance), so the chunks are decoded side by side, and their rows are written in input
// order. The rows are those LogDecoder writes, line for line. A few chunks are in flight
// at a time, so memory stays flat; standard input streams through the same way.
class ChunkedDecoder {
  public:
    using MakeWriter = std::function<std::unique_ptr<FrameWriter>()>;

    // makeWriter gives each worker its own writer of the run's format. Chunks hold
    // chunkBytes of input, or when 0 as much as keeps their rows a few megabytes.
    explicit ChunkedDecoder(MakeWriter makeWriter, std::size_t chunkBytes = 0);
    ~ChunkedDecoder();
    ChunkedDecoder(const ChunkedDecoder&) = delete;
    ChunkedDecoder& operator=(const ChunkedDecoder&) = delete;

    // Decodes every line of stream as DecodeStream does, continuing the run from state and
    // leaving it where the stream ends; when reading fails part-way, the rows before it are
    // written.
    TextRead Decode(ByteSource& bytes, std::string_view name, RunState& state, OutputBuffer& out);
    TextRead Decode(std::FILE* stream, std::string_view name, RunState& state, OutputBuffer& out);

  private:
    struct Job {
        std::string input;
        std::string_view lines;
        std::string_view name;
        std::uint64_t firstLine = 0;
        RunState state;
        std::string output;
        bool done = false;
    };

    void Start();
    void Work(ChunkDecoder& decoder);
    void Submit(Job& job);
    void WaitFor(const Job& job);

    MakeWriter makeWriter_;
    std::size_t chunkBytes_;
    std::vector<std::jthread> workers_;
    std::vector<std::unique_ptr<Job>> jobs_;  // a ring, reused chunk after chunk
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::deque<Job*> queue_;
    bool stopping_ = false;
};

}  // namespace selvano::cli
