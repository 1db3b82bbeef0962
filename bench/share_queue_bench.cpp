// How long queueing received frames for sharing adds to a run: 10,000 frames handed to the
// sharer in the batches selvano-cli uses, into a fresh queue on the disk of the temporary
// folder, made durable as the program makes them. The target: at most one second.
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "export/new_file.h"
#include "share/frame_sharer.h"

int main() {
    using namespace selvano;
    using namespace std::chrono;
    constexpr std::size_t kFrames = 10000;
    constexpr std::size_t kBatch = 1000;  // as selvano-cli queues them
    static constexpr char kHex[] = "0123456789ABCDEF";

    const auto folder = std::filesystem::temp_directory_path() /
                        ("selvano-share-bench-" + std::to_string(::getpid()));
    ShareSettings settings;
    settings.on = true;
    settings.urls = {"http://127.0.0.1:1/telemetry"};
    settings.callSign = "K1ABC";
    settings.latitude = 41.8;
    settings.longitude = 12.34;
    settings.noradId = 99123;

    const auto heard = floor<milliseconds>(system_clock::now()) - hours{1};
    std::vector<ReceivedFrame> frames;
    for (std::size_t i = 0; i < kFrames; ++i) {
        std::string line = "SEL01C98A880001E2D600031F";
        for (int digit = 0; digit < 8; ++digit) {
            line[static_cast<std::size_t>(18 - digit)] = kHex[(i >> (4 * digit)) & 0xF];
        }
        frames.push_back({line, ReceptionTime(heard + seconds{i})});
    }

    double seconds = 0;
    {
        FrameSharer sharer(settings, folder, "bench", "selvano-bench");
        const auto start = steady_clock::now();
        for (std::size_t at = 0; at < kFrames; at += kBatch) {
            if (const auto queued = sharer.Queue({frames.data() + at, kBatch}); !queued) {
                std::fprintf(stderr, "%s\n", queued.error().c_str());
                return 1;
            }
        }
        seconds = duration<double>(steady_clock::now() - start).count();
    }
    std::filesystem::remove_all(folder);

    // For comparison, on the same disk at the same moment: one file synced at a time, as
    // each frame was queued before the writes were batched; 1,000 of them, scaled up.
    constexpr std::size_t kSynced = 1000;
    const auto synced = folder.string() + "-synced";
    std::filesystem::create_directories(synced);
    const auto start = steady_clock::now();
    for (std::size_t i = 0; i < kSynced; ++i) {
        WriteNewFile(synced + "/" + std::to_string(i), frames[i].line);
    }
    const double perFrame =
        duration<double>(steady_clock::now() - start).count() * kFrames / kSynced;
    std::filesystem::remove_all(synced);

    std::printf("queueing %zu frames for sharing: %.3f s (target: at most 1 s) %s\n", kFrames,
                seconds, seconds <= 1.0 ? "met" : "NOT MET");
    std::printf("the same frames synced one by one would take about %.1f s\n", perFrame);
    return 0;
}
