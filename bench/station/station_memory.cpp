// A station's memory over a day: 24 hours of synthesized audio (a pass of beacon frames in
// noise, again and again) heard through the same listening, decoding and CSV writing as
// selvano-cli --listen, on a simulated clock, as fast as the machine goes. Prints the
// resident memory and the heap in use every few hours, and how much each grew after the
// first hour: a station that runs for weeks must stay flat.
//   station_memory [HOURS]   (24 by default)
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "receiver/synth/beacon_synth.h"
#include "records/frame_writer.h"
#include "records/log_decoder.h"
#include "station/sound_source.h"
#include "station/station_clock.h"
#include "station/station_listening.h"

namespace {

using namespace selvano;

constexpr double kRate = 16000;  // what selvano-cli asks of the sound server
// 1600 samples at 16000 Hz is a tenth of a second, the same 100 ms that each Read adds to the
// clock.
constexpr std::size_t kBlock = 1600;

// Simulated time moves only when LoopedPass::Read adds 100 ms or when WaitUntil jumps ahead.
// WaitUntil returns at once and never turns time back, so listening never sleeps and runs as fast
// as the machine allows.
class SimulatedClock final : public StationClock {
  public:
    ReceptionTime Now() override { return now; }
    void WaitUntil(ReceptionTime time, const std::function<bool()>&) override {
        now = std::max(now, time);
    }
    // Only differences from this starting instant are used, so its value matters only as a fixed
    // origin.
    ReceptionTime now = ReceptionTime(std::chrono::hours(24 * 20800));
};

// The pass, played round and round, a tenth of a second a read.
class LoopedPass final : public SoundSource {
  public:
    LoopedPass(SimulatedClock& clock, std::vector<float> audio)
        : clock_(clock), audio_(std::move(audio)) {}
    std::string Name() const override { return "simulated input"; }
    Expected<SoundFormat, std::string> Open() override {
        return SoundFormat{kRate, SampleLayout{SampleKind::Float, 1}};
    }
    Expected<void, std::string> Read(std::vector<std::byte>& bytes) override {
        float block[kBlock];
        for (float& sample : block) {
            // The index wraps modulo the pass length, so reads may straddle the end of the pass
            // and the start of the next loop.
            sample = audio_[at_];
            at_ = (at_ + 1) % audio_.size();
        }
        const auto* begin = reinterpret_cast<const std::byte*>(block);
        // Appends the block's raw floats, 1600 × 4 = 6400 bytes, after whatever bytes the caller
        // already holds.
        bytes.insert(bytes.end(), begin, begin + sizeof block);
        // Advancing here makes the stop condition reachable: 24 hours takes 864,000 reads.
        clock_.now += std::chrono::milliseconds(100);
        return {};
    }
    void Close() override {}

  private:
    SimulatedClock& clock_;
    std::vector<float> audio_;
    std::size_t at_ = 0;
};

double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            // The kernel reports VmRSS in kB. stod skips the leading spaces and stops at " kB", so
            // "VmRSS:   20480 kB" gives 20 MiB. If no such line is found, the function returns 0.
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return 0;
}

double HeapMiB() {
    // uordblks is glibc's count of bytes in allocated chunks.
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for a non-numeric argument, which makes the stop condition true from the start.
    const int hours = argc > 1 ? std::atoi(argv[1]) : 24;
    PassSettings settings;
    settings.sample_rate = kRate;
    settings.wpm = 25;
    settings.frames = 10;
    settings.snr_db = 12;
    settings.call_sign_every = 5;
    settings.impairments.drift_hz = 40;
    settings.impairments.qsb_depth_db = 6;
    settings.impairments.qsb_hz = 0.1;
    settings.lead_s = 20;
    const SynthesizedPass pass = SynthesizePass(settings);

    SimulatedClock clock;
    const ReceptionTime start = clock.now;
    LoopedPass source(clock, pass.samples);
    // Writing to /dev/null keeps the cost of formatting and writing without keeping the output.
    std::FILE* sink = std::fopen("/dev/null", "w");
    OutputBuffer out(sink);
    const auto writer = MakeFrameWriter(OutputFormat::Csv, {source.Name()});
    // The header goes into the buffer before the decoder writes any row.
    writer->Begin(out.Text());
    LogDecoder decoder(*writer, out);

    std::printf("%d hours of audio at %.0f Hz: a %.0f-second pass of %zu frames, looped\n", hours,
                kRate, static_cast<double>(pass.samples.size()) / kRate, pass.frames.size());
    std::printf("%6s %8s %12s %12s %10s\n", "hour", "frames", "RSS MiB", "heap MiB", "x real");
    double firstRss = 0;
    double firstHeap = 0;
    double peakRssGrowth = 0;
    double peakHeapGrowth = 0;
    int nextHour = 1;
    const auto wall = std::chrono::steady_clock::now();
    StationListening listening{
        source,
        clock,
        decoder,
        [](const std::string&) {},
        [&] {
            const auto elapsed = clock.now - start;
            // Stops on simulated time, not wall time.
            return elapsed >= std::chrono::hours(hours);
        },
        [&] {
            // Flushes on every call so the buffer stays small between samples. Memory is sampled
            // only once the simulated time has reached the next whole hour.
            out.Flush();
            if (clock.now - start < std::chrono::hours(nextHour)) {
                return;
            }
            const double rss = ResidentMiB();
            const double heap = HeapMiB();
            // Hour 1 is the baseline, so its own growth is 0.
            if (nextHour == 1) {
                firstRss = rss;
                firstHeap = heap;
            }
            peakRssGrowth = std::max(peakRssGrowth, rss - firstRss);
            peakHeapGrowth = std::max(peakHeapGrowth, heap - firstHeap);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
            // With 24 hours, rows print at hours 1, 3, 6, 9, 12, 15, 18, 21 and 24.
            if (nextHour == 1 || nextHour % 3 == 0 || nextHour == hours) {
                std::printf("%6d %8llu %12.2f %12.2f %10.0f\n", nextHour,
                            static_cast<unsigned long long>(decoder.FrameCount()), rss, heap,
                            nextHour * 3600.0 / seconds);
                std::fflush(stdout);
            }
            ++nextHour;
        }};
    ListenAsStation(listening);
    // Writes out any rows decoded after the last callback.
    out.Flush();
    std::fclose(sink);
    std::printf(
        "growth after the first hour: RSS %.2f MiB, heap %.2f MiB at most (target: flat, "
        "under 1 MiB)  %s\n",
        peakRssGrowth, peakHeapGrowth,
        peakRssGrowth < 1 && peakHeapGrowth < 1 ? "holds" : "MISSED");
    return 0;
}
