// Throughput of the command-line decoder's pipeline (read, decode, write CSV) on a 50 MB log
// held in memory, output discarded.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "cli/csv_writer.h"
#include "cli/log_decoder.h"
#include "cli/output_buffer.h"
#include "sample_log.h"

namespace {

void BM_CliCsv50MegabyteLog(benchmark::State& state) {
    std::string log = selvano::bench::SampleLog(50u << 20);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        std::FILE* input = fmemopen(log.data(), log.size(), "rb");
        selvano::cli::OutputBuffer out(sink);
        selvano::cli::CsvWriter writer;
        selvano::cli::LogDecoder decoder(writer, out);
        writer.Begin(out.Text());
        decoder.DecodeStream(input, "bench.log");
        out.Flush();
        std::fclose(input);
    }
    std::fclose(sink);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(log.size()));
}
BENCHMARK(BM_CliCsv50MegabyteLog)->Unit(benchmark::kMillisecond);

}  // namespace
