// The archive's figures, each beside its target: a batch import of a million frames (beside
// the sqlite3 program importing the same rows into the same table, the floor), a live frame
// stored on its own, one channel read over the million frames, the bytes a frame takes on
// disk, opening the archive (which checks it for damage) and 20,000 frames of one second;
// then the same on a PostgreSQL server of its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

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
#ifdef SELVANO_WITH_POSTGRES
#include "archive/postgres_frame_store.h"
#include "postgres_server.h"
#endif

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

// Stores frames in import batches; frames a second, or nothing when a batch failed.
std::optional<double> ImportRate(FrameStore& store, const std::vector<ArchivedFrame>& frames) {
    const auto begin = Clock::now();
    for (std::size_t at = 0; at < frames.size(); at += kImportBatch) {
        const auto stored =
            store.Store(std::span(frames).subspan(at, std::min(kImportBatch, frames.size() - at)));
        if (!stored) {
            std::fprintf(stderr, "%s\n", stored.error().c_str());
            return std::nullopt;
        }
    }
    return static_cast<double>(frames.size()) / (MillisecondsSince(begin) / 1000);
}

// What this thread has had of the processor so far: its time in milliseconds, and how
// often another took the processor from it.
struct ProcessorUse {
    double ms;
    long preempted;
};

// The thread's clock, not getrusage's times, which are shared out by the scheduler's ticks
// of several milliseconds.
ProcessorUse ThreadProcessorUse() {
    timespec clock{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &clock);
    rusage use{};
    getrusage(RUSAGE_THREAD, &use);
    return ProcessorUse{
        static_cast<double>(clock.tv_sec) * 1000 + static_cast<double>(clock.tv_nsec) / 1e6,
        use.ru_nivcsw};
}

// Live frames stored one at a time after the archive's frames: the median and slowest,
// and for the slowest its processor time and how often it was preempted: on a busy
// machine a frame may wait for the processor far longer than it needs it.
bool LiveFigures(FrameStore& store, std::int64_t afterMs, const char* prefix) {
    const auto live = Frames(200, afterMs);
    struct Timed {
        double ms;
        ProcessorUse use;
        bool operator<(const Timed& other) const { return ms < other.ms; }
    };
    std::vector<Timed> times;
    for (const ArchivedFrame& frame : live) {
        const ProcessorUse before = ThreadProcessorUse();
        const auto one = Clock::now();
        if (!store.Store({&frame, 1})) {
            return false;
        }
        const double ms = MillisecondsSince(one);
        const ProcessorUse after = ThreadProcessorUse();
        times.push_back(Timed{ms, {after.ms - before.ms, after.preempted - before.preempted}});
    }
    std::sort(times.begin(), times.end());
    const std::string at(prefix);
    Row((at + "a live frame stored, median of 200").c_str(), times[times.size() / 2].ms, "ms",
        "< 5");
    Row((at + "a live frame stored, slowest of 200").c_str(), times.back().ms, "ms", "< 5");
    Row((at + "  the slowest: processor time").c_str(), times.back().use.ms, "ms", "");
    Row((at + "  the slowest: preempted").c_str(), static_cast<double>(times.back().use.preempted),
        "times", "");
    return true;
}

// Frames stamped in one second (a log without seconds, an import) stored in one batch: the
// check for frames held already must not compare each with all the others.
bool OneSecondFigure(FrameStore& store, std::int64_t atMs, const char* prefix) {
    std::vector<ArchivedFrame> frames = Frames(20000, atMs);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].line = FrameLine(static_cast<std::uint32_t>(3000000 + i));
        frames[i].receivedUtc =
            ReceptionTime(std::chrono::milliseconds(atMs + static_cast<std::int64_t>(i % 1000)));
    }
    const auto begin = Clock::now();
    const auto stored = store.Store(frames);
    if (!stored || stored->added != frames.size()) {
        std::fprintf(stderr, "%s\n",
                     stored ? "frames were taken for doubles" : stored.error().c_str());
        return false;
    }
    Row((std::string(prefix) + "20,000 frames in one second, one batch").c_str(),
        MillisecondsSince(begin), "ms", "");
    return true;
}

// One channel read over every frame, best of runs; false when the points are not all there.
bool ChannelFigure(FrameStore& store, std::size_t frames, int runs, const std::string& what,
                   const char* target) {
    double best = 1e9;
    std::size_t points = 0;
    for (int run = 0; run < runs; ++run) {
        const auto begin = Clock::now();
        const auto series = ReadChannel(store, {}, 2);
        best = std::min(best, MillisecondsSince(begin));
        points = series ? series->values.size() : 0;
    }
    Row(what.c_str(), best, "ms", target);
    if (points != frames) {
        std::fprintf(stderr, "read %zu points of %zu\n", points, frames);
        return false;
    }
    return true;
}

#ifdef SELVANO_WITH_POSTGRES
// The same figures on a PostgreSQL server of the benchmark's own, on its unix socket: over
// a network each statement costs a round trip more.
void PostgresFigures(const std::vector<ArchivedFrame>& all, std::int64_t afterMs) {
    std::string whyNot;
    auto server = testing_support::PostgresServer::Start(whyNot);
    if (!server) {
        std::printf("postgresql: no server could be started: %s\n", whyNot.c_str());
        return;
    }
    const std::string connection = server->NewDatabase();
    auto store = PostgresFrameStore::Open(connection);
    if (!store) {
        std::printf("postgresql: %s\n", store.error().message.c_str());
        return;
    }
    const std::vector<ArchivedFrame>& frames = all;
    const auto rate = ImportRate(**store, frames);
    if (!rate) {
        return;
    }
    Row("postgresql: batch import of 1,000,000 frames", *rate, "frames/s", "");
    if (!LiveFigures(**store, afterMs, "postgresql: ")) {
        return;
    }
    ChannelFigure(**store, kFrames + 200, 5,
                  "postgresql: one channel over 1,000,200 frames, best of 5", "<= 50");
    const auto bytes = server->Value(
        connection,
        "SELECT sum(pg_total_relation_size(c)) FROM unnest(ARRAY['station', 'source', "
        "'frame', 'frame_source', 'channel_block']::regclass[]) c");
    if (bytes) {
        Row("postgresql: tables per frame", std::stod(*bytes) / (kFrames + 200), "bytes", "");
    }
    OneSecondFigure(**store, afterMs + 1000000000, "postgresql: ");
}
#endif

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
        const auto rate = ImportRate(**store, frames);
        if (!rate) {
            return 1;
        }
        Row("batch import of 1,000,000 frames", *rate, "frames/s", ">= 200000");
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
        if (!store || !LiveFigures(**store, start + 4000000000000, "")) {
            return 1;
        }
        ChannelFigure(**store, kFrames + 200, 5, "one channel over 1,000,200 frames, best of 5",
                      "<= 50");
        double rows = 1e9;
        for (int run = 0; run < 5; ++run) {
            const auto begin = Clock::now();
            std::size_t seen = 0;
            (void)(*store)->Read({}, [&](const StoredFrameView&) { ++seen; });
            rows = std::min(rows, MillisecondsSince(begin));
        }
        Row("  beside: stepping the frames' rows alone", rows, "ms", "");
        if (!OneSecondFigure(**store, start + 5000000000000, "")) {
            return 1;
        }
    }
    Row("archive file per frame",
        static_cast<double>(std::filesystem::file_size(file)) / (kFrames + 20200), "bytes",
        "<= 100");
    std::filesystem::remove_all(folder);
#ifdef SELVANO_WITH_POSTGRES
    PostgresFigures(frames, start + 4000000000000);
#endif
    return 0;
}
