// Throughput of the command-line decoder's pipeline (read, decode, write CSV) on a 50 MB log
// held in memory, output discarded: line by line, and in chunks on every core as selvano-cli
// decodes text logs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "cli/chunked_decode.h"
#include "cli/stream_decode.h"
#include "records/csv_writer.h"
#include "records/output_buffer.h"
#include "sample_log.h"

namespace {

// The 50 MB log (50u << 20, that is 52,428,800 bytes) is generated once, outside the timed loop.
// Each iteration reopens it with fmemopen and builds a fresh buffer, writer and decoder, so no run
// inherits state from the one before.
void BM_CliCsv50MegabyteLog(benchmark::State& state) {
    std::string log = selvano::bench::SampleLog(50u << 20);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        std::FILE* input = fmemopen(log.data(), log.size(), "rb");
        selvano::OutputBuffer out(sink);
        selvano::CsvWriter writer;
        selvano::LogDecoder decoder(writer, out);
        // Begin must come before decoding and Flush after it; otherwise buffered CSV would be left
        // unwritten.
        writer.Begin(out.Text());
        selvano::cli::DecodeStream(input, "bench.log", decoder);
        out.Flush();
        std::fclose(input);
    }
    std::fclose(sink);
    // Counting input bytes per iteration makes the report show input throughput in bytes per
    // second.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_CliCsv50MegabyteLog)->Unit(benchmark::kMillisecond);

void BM_CliCsv50MegabyteLogInChunks(benchmark::State& state) {
    std::string log = selvano::bench::SampleLog(50u << 20);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    // The decoder and its writer factory are built once; only input, buffer and run state are
    // renewed per iteration.
    selvano::cli::ChunkedDecoder decoder(
        [] { return selvano::MakeFrameWriter(selvano::OutputFormat::Csv, {"bench.log"}); });
    for (auto _ : state) {
        std::FILE* input = fmemopen(log.data(), log.size(), "rb");
        selvano::OutputBuffer out(sink);
        selvano::RunState run;
        decoder.Decode(input, "bench.log", run, out);
        out.Flush();
        std::fclose(input);
    }
    std::fclose(sink);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(log.size()));
}
// UseRealTime reports wall time, because the work is spread over threads that the main thread's
// processor time misses.
BENCHMARK(BM_CliCsv50MegabyteLogInChunks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
