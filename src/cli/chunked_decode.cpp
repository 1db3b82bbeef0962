#include "cli/chunked_decode.h"

#include <algorithm>

#include "cli/line_chunk_reader.h"

namespace selvano::cli {

namespace {

// The most text a chunk's rows take, about: rows that stay in the cache of the core
// writing them are written much faster, and the buffers of the chunks in flight are soon
// made, at a page fault per page.
constexpr std::size_t kRowsText = std::size_t{2} << 20;

// Input bytes per chunk: enough to make handing a chunk over cheap, few enough that a
// chunk's rows stay within kRowsText however long the input's name, which every row repeats.
std::size_t ChunkBytes(std::string_view name) {
    constexpr std::size_t kShortestFrameLine = 26;  // 25 characters and the LF
    const std::size_t longestRow = 640 + 6 * name.size();
    return std::clamp(kRowsText / longestRow * kShortestFrameLine, std::size_t{4} << 10,
                      std::size_t{256} << 10);
}

}  // namespace

ChunkedDecoder::ChunkedDecoder(MakeWriter makeWriter, std::size_t chunkBytes)
    : makeWriter_(std::move(makeWriter)), chunkBytes_(chunkBytes) {}

ChunkedDecoder::~ChunkedDecoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    workers_.clear();  // joins them while what they share is still there
}

void ChunkedDecoder::Start() {
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    // Two chunks per worker: one being decoded while the other waits to be written.
    for (unsigned i = 0; i < 2 * count; ++i) {
        jobs_.push_back(std::make_unique<Job>());
        jobs_.back()->done = true;
        // Grown by doubling instead, the rows' buffer would fault in twice its pages.
        jobs_.back()->output.reserve(kRowsText);
    }
    for (unsigned i = 0; i < count; ++i) {
        // The worker's tables are made in its own thread, all at once.
        workers_.emplace_back([this] {
            ChunkDecoder decoder(makeWriter_());
            Work(decoder);
        });
    }
}

void ChunkedDecoder::Work(ChunkDecoder& decoder) {
    for (;;) {
        Job* job;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            job = queue_.front();
            queue_.pop_front();
        }
        job->output.clear();
        decoder.Decode(job->lines, job->name, job->firstLine, job->state, job->output);
        {
            std::lock_guard lock(mutex_);
            job->done = true;
        }
        finished_.notify_all();
    }
}

void ChunkedDecoder::Submit(Job& job) {
    {
        std::lock_guard lock(mutex_);
        job.done = false;
        queue_.push_back(&job);
    }
    queued_.notify_one();
}

void ChunkedDecoder::WaitFor(const Job& job) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return job.done; });
}

TextRead ChunkedDecoder::Decode(std::FILE* stream, std::string_view name, RunState& state,
                                OutputBuffer& out) {
    FileSource bytes(stream);
    return Decode(bytes, name, state, out);
}

TextRead ChunkedDecoder::Decode(ByteSource& bytes, std::string_view name, RunState& state,
                                OutputBuffer& out) {
    if (workers_.empty()) {
        Start();
    }
    LineChunkReader reader(bytes, chunkBytes_ != 0 ? chunkBytes_ : ChunkBytes(name));
    TextRead read;
    std::uint64_t lineNumber = 1;
    std::size_t next = 0;     // the job the next chunk goes to
    std::size_t pending = 0;  // jobs submitted and not yet written, the oldest first
    const auto writeOldest = [&] {
        Job& oldest = *jobs_[(next + jobs_.size() - pending) % jobs_.size()];
        WaitFor(oldest);
        out.Write(oldest.output);
        --pending;
    };
    for (;;) {
        Job& job = *jobs_[next];
        if (pending == jobs_.size()) {
            writeOldest();
        }
        job.lines = reader.Next(job.input);
        if (job.lines.empty()) {
            break;
        }
        if (!read.heldText) {
            ForEachWholeLine(job.lines, [&](std::string_view line) {
                read.heldText = read.heldText || HoldsText(line);
            });
        }
        job.name = name;
        job.firstLine = lineNumber;
        job.state = state;
        lineNumber += SkipWholeLines(job.lines, state);
        Submit(job);
        ++pending;
        next = (next + 1) % jobs_.size();
    }
    while (pending > 0) {
        writeOldest();
    }
    read.error = reader.Error();
    if (read.error != 0) {
        read.reason = bytes.Reason();
    }
    return read;
}

}  // namespace selvano::cli
