// The archive's figures, each beside its target: a batch import of a million frames (beside
// the sqlite3 program importing the same rows into the same table, the floor), a live frame
// stored on its own, one channel read over the million frames, the bytes a frame takes on
// disk, and opening the archive (which checks it for damage).
#include <sys/wait.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive/channel_series.h"

namespace {

using namespace selvano;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFrames = 1000000;
constexpr std::size_t kImportBatch = 50000;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string FrameLine(std::uint32_t n) {
    char line[32];
    std::snprintf(line, sizeof line, "SEL01%02X87850%07X000305", 0xC0 + n % 16, n);
    return line;
}

// A busy station's years: passes of 60 frames ten seconds apart, one every 100 minutes.
std::vector<ArchivedFrame> Frames(std::size_t count, std::int64_t startMs) {
    std::vector<ArchivedFrame> frames;
    frames.reserve(count);
    const FrameSource source{FrameSourceKind::Recording, "/home/op/passes/2026-11-14.wav"};
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t ms = startMs + static_cast<std::int64_t>(i / 60) * 6000000 +
                                static_cast<std::int64_t>(i % 60) * 10000;
        frames.push_back(ArchivedFrame{FrameLine(static_cast<std::uint32_t>(i)),
                                       ReceptionTime(std::chrono::milliseconds(ms)), source,
                                       "K1ABC", true, 0.5F + static_cast<float>(i % 50) / 100});
    }
    return frames;
}

void Row(const char* what, double value, const char* unit, const char* target) {
    std::printf("%-44s %14.2f %-10s %s\n", what, value, unit, target);
}

// sqlite3 itself importing the same rows into the same table, in the same journal mode:
// what storing costs without this program's checks for doubles.
std::optional<double> FloorFramesPerSecond(const std::vector<ArchivedFrame>& frames,
                                           const std::filesystem::path& folder) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
        return std::nullopt;
    }
    const auto rows = folder / "rows.csv";
    {
        std::ofstream out(rows);
        for (const ArchivedFrame& frame : frames) {
            out << frame.receivedUtc.time_since_epoch().count() << ",1," << frame.line << ",1,"
                << static_cast<int>(*frame.lowestConfidence * 1000) << ",0\n";
        }
    }
    const auto script = folder / "import.sql";
    std::ofstream(script) << "PRAGMA journal_mode=WAL;\nPRAGMA synchronous=NORMAL;\n"
                             "CREATE TABLE frame (received_ms INTEGER NOT NULL, station_id "
                             "INTEGER NOT NULL, line TEXT NOT NULL, source_id INTEGER NOT NULL, "
                             "confidence_milli INTEGER, more_sources INTEGER NOT NULL DEFAULT 0, "
                             "PRIMARY KEY (received_ms, station_id, line)) WITHOUT ROWID;\n"
                             ".mode csv\n.import '"
                          << rows.string() << "' frame\n";
    const std::string command = "sqlite3 '" + (folder / "floor.sqlite").string() + "' < '" +
                                script.string() + "' > /dev/null";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        return std::nullopt;
    }
    return static_cast<double>(frames.size()) / (MillisecondsSince(start) / 1000);
}

}  // namespace

int main() {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("selvano-archive-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "archive.sqlite";
    const std::int64_t start = 1700000000000;
    const auto frames = Frames(kFrames, start);

    std::printf("%-44s %14s %-10s %s\n", "figure", "value", "unit", "target");
    {
        auto store = OpenArchive(file);
        if (!store) {
            std::fprintf(stderr, "%s\n", store.error().c_str());
            return 1;
        }
        const auto begin = Clock::now();
        for (std::size_t at = 0; at < frames.size(); at += kImportBatch) {
            const auto stored = (*store)->Store(
                std::span(frames).subspan(at, std::min(kImportBatch, frames.size() - at)));
            if (!stored) {
                std::fprintf(stderr, "%s\n", stored.error().c_str());
                return 1;
            }
        }
        Row("batch import of 1,000,000 frames", kFrames / (MillisecondsSince(begin) / 1000),
            "frames/s", ">= 200000");
    }
    if (const auto floor = FloorFramesPerSecond(frames, folder)) {
        Row("  floor: sqlite3 .import of the same rows", *floor, "frames/s", "(floor)");
    } else {
        std::printf("  floor: sqlite3 is not installed (tools/setup.sh bench installs it)\n");
    }
    {
        const auto begin = Clock::now();
        auto store = OpenArchive(file);
        Row("open the archive (with its damage check)", MillisecondsSince(begin), "ms", "");
        const auto live = Frames(200, start + 4000000000000);
        std::vector<double> times;
        for (const ArchivedFrame& frame : live) {
            const auto one = Clock::now();
            if (!(*store)->Store({&frame, 1})) {
                return 1;
            }
            times.push_back(MillisecondsSince(one));
        }
        std::sort(times.begin(), times.end());
        Row("a live frame stored, median of 200", times[times.size() / 2], "ms", "< 5");
        Row("a live frame stored, slowest of 200", times.back(), "ms", "< 5");

        double best = 1e9;
        std::size_t points = 0;
        for (int run = 0; run < 5; ++run) {
            const auto begin = Clock::now();
            const auto series = ReadChannel(**store, {}, 2);
            best = std::min(best, MillisecondsSince(begin));
            points = series ? series->values.size() : 0;
        }
        Row("one channel over 1,000,200 frames, best of 5", best, "ms", "<= 50");
        double rows = 1e9;
        for (int run = 0; run < 5; ++run) {
            const auto begin = Clock::now();
            std::size_t seen = 0;
            (void)(*store)->Read({}, [&](const StoredFrameView&) { ++seen; });
            rows = std::min(rows, MillisecondsSince(begin));
        }
        Row("  of which reading the rows alone", rows, "ms", "");
        if (points != kFrames + live.size()) {
            std::fprintf(stderr, "read %zu points\n", points);
        }
    }
    Row("archive file per frame", static_cast<double>(std::filesystem::file_size(file)) / kFrames,
        "bytes", "<= 100");
    std::filesystem::remove_all(folder);
    return 0;
}
