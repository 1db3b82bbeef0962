// The archive's stores against the same tests: the SQLite file and, when this build has
// it, a PostgreSQL server of the test's own.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <tuple>

#include "archive/archive_file.h"
#include "archive/archive_schema.h"
#include "archive/channel_series.h"
#include "archive/frame_passes.h"
#include "archive_frames.h"
#include "common/scratch_folder.h"
#ifdef SELVANO_WITH_POSTGRES
#include "archive/postgres_frame_store.h"
#include "archive/spooled_frame_store.h"
#include "postgres_server.h"
#endif

namespace selvano {
namespace {

using testing_support::ArchiveTestFrame;
using testing_support::ArchiveTestFrames;
using testing_support::FrameLineNumbered;

enum class StoreKind { Sqlite, Postgres };

void PrintTo(StoreKind kind, std::ostream* out) {
    *out << (kind == StoreKind::Sqlite ? "SQLite file" : "PostgreSQL server");
}

#ifdef SELVANO_WITH_POSTGRES
// One server for the tests of a program run; each test has a database of its own.
struct SharedServer {
    std::unique_ptr<testing_support::PostgresServer> server;
    std::string whyNot;
};

SharedServer& Server() {
    static SharedServer shared = [] {
        SharedServer started;
        started.server = testing_support::PostgresServer::Start(started.whyNot);
        return started;
    }();
    return shared;
}
#endif

class FrameStoreTest : public testing::TestWithParam<StoreKind> {
  protected:
    void SetUp() override {
        if (GetParam() == StoreKind::Postgres) {
#ifdef SELVANO_WITH_POSTGRES
            if (!Server().server) {
                GTEST_SKIP() << "no PostgreSQL server for this test: " << Server().whyNot;
            }
            connection_ = Server().server->NewDatabase();
            ASSERT_FALSE(connection_.empty()) << "cannot make a database on the test's server";
#else
            GTEST_SKIP() << "this build has no PostgreSQL store (libpq-dev was not installed)";
#endif
        }
    }

    std::unique_ptr<FrameStore> Open() {
#ifdef SELVANO_WITH_POSTGRES
        if (GetParam() == StoreKind::Postgres) {
            auto store = PostgresFrameStore::Open(connection_);
            EXPECT_TRUE(store) << store.error().message;
            return store ? std::move(*store) : nullptr;
        }
#endif
        auto store = OpenArchive(file_);
        EXPECT_TRUE(store) << store.error();
        return store ? std::move(*store) : nullptr;
    }

    std::vector<std::pair<std::int64_t, std::string>> Lines(FrameStore& store,
                                                            const FrameQuery& query = {}) {
        std::vector<std::pair<std::int64_t, std::string>> lines;
        const auto read = store.Read(query, [&](const StoredFrameView& frame) {
            lines.emplace_back(frame.receivedMs,
                               std::string(frame.station) + " " + std::string(frame.line));
        });
        EXPECT_TRUE(read) << read.error();
        return lines;
    }

    testing_support::ScratchFolder scratch_;
    std::filesystem::path file_ = scratch_.Path() / "data/selvano/archive.sqlite";
    std::string connection_;
};

// An archive keeps its frames across openings, read back in time order whatever order
// they came in.
TEST_P(FrameStoreTest, KeepsFramesAcrossOpeningsInTimeOrder) {
    {
        auto store = Open();
        auto frames = ArchiveTestFrames(0, 5);
        std::swap(frames[0], frames[4]);
        const auto stored = store->Store(frames);
        ASSERT_TRUE(stored) << stored.error();
        EXPECT_EQ(stored->added, 5u);
    }
    auto store = Open();
    const auto lines = Lines(*store);
    ASSERT_EQ(lines.size(), 5u);
    for (std::uint32_t n = 0; n < 5; ++n) {
        EXPECT_EQ(lines[n].second, "K1ABC " + FrameLineNumbered(n));
        EXPECT_EQ(lines[n].first,
                  testing_support::ArchiveTestTime(n * 10000).time_since_epoch().count());
    }
}

// One frame once: the same line from the same station within a few seconds is one frame
// with every source that brought it; further apart, or from another station, it is another.
TEST_P(FrameStoreTest, TheSameFrameFromSeveralSourcesIsOneFrame) {
    auto store = Open();
    ASSERT_TRUE(store->Store(ArchiveTestFrames(0, 3, "live")));
    std::vector<ArchivedFrame> again = ArchiveTestFrames(0, 3, "recording.wav");
    for (ArchivedFrame& frame : again) {
        frame.source.kind = FrameSourceKind::Recording;
        frame.receivedUtc += std::chrono::milliseconds(1800);  // the recording's clock
    }
    again.push_back(ArchiveTestFrame(0, 0, "live"));  // the same source once more
    const auto stored = store->Store(again);
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(stored->added, 0u);
    EXPECT_EQ(stored->alreadyHad, 4u);

    const std::vector<ArchivedFrame> others = {
        ArchiveTestFrame(0, kSameFrameWithinMs + 1, "live"),          // later: sent again
        ArchiveTestFrame(1, 10000, "satnogs.json", "DL0XYZ", false),  // another station
    };
    const auto added = store->Store(others);
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(added->added, 2u);

    std::vector<std::uint32_t> sources;
    ASSERT_TRUE(
        store->Read({}, [&](const StoredFrameView& frame) { sources.push_back(frame.sources); }));
    EXPECT_EQ(sources, (std::vector<std::uint32_t>{2, 1, 2, 1, 2}));
    const auto named =
        store->SourcesOf("K1ABC", testing_support::ArchiveTestTime(0).time_since_epoch().count(),
                         FrameLineNumbered(0));
    ASSERT_TRUE(named) << named.error();
    EXPECT_EQ(*named, (std::vector<FrameSource>{{FrameSourceKind::Log, "live"},
                                                {FrameSourceKind::Recording, "recording.wav"}}));
}

// Time and station bounds select the frames; channel values and confidences come back as
// the decoder gives them.
TEST_P(FrameStoreTest, ReadsAChannelWithinBounds) {
    auto store = Open();
    std::vector<ArchivedFrame> frames = ArchiveTestFrames(0, 10);
    frames[3].lowestConfidence = 0.25F;
    frames.push_back(ArchiveTestFrame(99, 35000, "satnogs.json", "DL0XYZ", false));
    ASSERT_TRUE(store->Store(frames));

    FrameQuery query;
    query.since = testing_support::ArchiveTestTime(30000);
    query.until = testing_support::ArchiveTestTime(50000);
    query.station = "K1ABC";
    std::vector<std::optional<float>> confidences;
    ASSERT_TRUE(store->Read(query, [&](const StoredFrameView& frame) {
        confidences.push_back(frame.lowestConfidence);
    }));
    EXPECT_EQ(confidences, (std::vector<std::optional<float>>{0.25F, std::nullopt, std::nullopt}));

    const auto series = ReadChannel(*store, query, 5);  // the on-board time
    ASSERT_TRUE(series) << series.error();
    EXPECT_EQ(series->values, (std::vector<double>{3, 4, 5}));
}

// A frame line whose fields all change from frame to frame: now and then a temperature
// of FF (which takes the resistance of the frame before) and a copy error in the voltage.
std::string VariedLine(std::uint32_t n) {
    char temperature[3];
    std::snprintf(temperature, sizeof temperature, "%02X", 0x70 + n % 13);
    char line[32];
    std::snprintf(line, sizeof line, "SEL%u%u%02X%02X%s%08X0%X%02X05", n % 3, n % 2, 0xA0 + n % 40,
                  0x80 + n % 9, n % 7 == 3 ? "FF" : temperature, n, n % 16, n % 200);
    if (n % 11 == 5) {
        line[6] = 'T';  // a dash heard for a digit
    }
    return line;
}

// What decoding the lines in time order gives, per station as ReadDecodedFrames does.
ChannelSeries DecodedChannel(FrameStore& store, const FrameQuery& query, int channel) {
    ChannelSeries series;
    const auto slot = static_cast<std::size_t>(channel);
    EXPECT_TRUE(ReadDecodedFrames(
        store, query,
        [&](const StoredFrameView& frame, const FrameRecord& record, SlotMask written) {
            if (written.test(slot)) {
                series.receivedMs.push_back(frame.receivedMs);
                series.values.push_back(record.Value[slot]);
                series.suspect.push_back(
                    SuspectPoint(record.suspect.Test(channel), frame.lowestConfidence));
                series.stations.push_back(
                    SeriesStation{std::string(frame.station), frame.ownStation});
                series.stationOf.push_back(static_cast<std::uint16_t>(series.stations.size() - 1));
            }
        }));
    return series;
}

// Who received each point, by call sign and own-or-other.
std::vector<SeriesStation> StationsOfPoints(const ChannelSeries& series) {
    std::vector<SeriesStation> stations;
    for (const std::uint16_t of : series.stationOf) {
        stations.push_back(series.stations.at(of));
    }
    return stations;
}

// Every channel read over time is what decoding the archived lines in time order gives,
// whatever order the frames were stored in: two stations' frames interleaved, a batch
// older than those before it, frames of one millisecond, a live frame at a time.
TEST_P(FrameStoreTest, AChannelReadsAsTheDecodedLines) {
    auto store = Open();
    ASSERT_TRUE(store);
    const auto frame = [](std::uint32_t n, std::int64_t ms, const char* station) {
        return ArchivedFrame{VariedLine(n), testing_support::ArchiveTestTime(ms),
                             FrameSource{FrameSourceKind::Log, "pass.log"}, station, true};
    };
    std::vector<ArchivedFrame> later, earlier, other;
    for (std::uint32_t n = 0; n < 1200; ++n) {
        later.push_back(frame(n, 20000000 + std::int64_t{n} * 10000, "K1ABC"));
        earlier.push_back(frame(5000 + n, std::int64_t{n} * 10000, "K1ABC"));
        other.push_back(frame(9000 + n, 20000000 + std::int64_t{n} * 10000 + 5000, "DL0XYZ"));
    }
    earlier.push_back(frame(7777, 10000, "K1ABC"));  // in the same millisecond as another
    for (const auto* batch : {&later, &other, &earlier}) {
        const auto stored = store->Store(*batch);
        ASSERT_TRUE(stored) << stored.error();
    }
    for (std::uint32_t n = 0; n < 20; ++n) {
        const ArchivedFrame live = frame(20000 + n, 40000000 + std::int64_t{n} * 10000, "K1ABC");
        ASSERT_TRUE(store->Store({&live, 1}));
    }

    ASSERT_TRUE(store->ReadPackedChannel({}, 2).has_value()) << "the channels are not packed";
    FrameQuery bounded;
    bounded.since = testing_support::ArchiveTestTime(20000000 + 4 * 10000);  // no FF there
    bounded.until = testing_support::ArchiveTestTime(20000000 + 700 * 10000);
    FrameQuery ownOnly;
    ownOnly.station = "K1ABC";
    for (const FrameQuery& query : {FrameQuery{}, bounded, ownOnly}) {
        for (int channel = 0; channel < kChannelCount; ++channel) {
            const auto read = ReadChannel(*store, query, channel);
            ASSERT_TRUE(read) << read.error();
            const ChannelSeries decoded = DecodedChannel(*store, query, channel);
            ASSERT_FALSE(decoded.values.empty());
            EXPECT_EQ(read->receivedMs, decoded.receivedMs) << "channel " << channel;
            EXPECT_EQ(read->values, decoded.values) << "channel " << channel;
            EXPECT_EQ(read->suspect, decoded.suspect) << "channel " << channel;
            EXPECT_EQ(StationsOfPoints(*read), StationsOfPoints(decoded)) << "channel " << channel;
        }
    }
}

// One frame once at its edges: the same line of a station is the same frame up to
// kSameFrameWithinMs apart, either way and from any source, and another frame from a
// millisecond beyond; other lines of the same second are other frames. Each case holds in
// one batch as against the archive.
TEST_P(FrameStoreTest, OneFrameOnceAtTheEdgesOfItsTime) {
    struct Case {
        const char* what;
        std::int64_t laterMs;   // the second copy's time after the first's
        std::uint32_t line;     // the second copy's line (the first's is line 0)
        const char* source;     // the second copy's source (the first's is "live")
        std::uint32_t frames;   // frames the station then has
        std::uint32_t sources;  // sources of its first frame
    };
    const std::vector<Case> cases = {
        {"4.999 s later, from a recording", 4999, 0, "recording.wav", 1, 2},
        {"4.999 s earlier, from a recording", -4999, 0, "recording.wav", 1, 2},
        {"5 s later, from a recording", kSameFrameWithinMs, 0, "recording.wav", 1, 2},
        {"5.001 s later: sent again", 5001, 0, "recording.wav", 2, 1},
        {"5.001 s earlier: sent again", -5001, 0, "live", 2, 1},
        {"the same millisecond from the same source", 0, 0, "live", 1, 1},
        {"the same second, another line", 300, 1, "live", 2, 1},
    };
    auto store = Open();
    ASSERT_TRUE(store);
    int station = 0;
    for (const Case& c : cases) {
        for (const bool oneBatch : {false, true}) {
            const std::string call = "S" + std::to_string(station++);
            const ArchivedFrame first = ArchiveTestFrame(0, 0, "live", call);
            ArchivedFrame second = ArchiveTestFrame(c.line, c.laterMs, c.source, call);
            second.source.kind = std::string_view(c.source) == "live" ? FrameSourceKind::Log
                                                                      : FrameSourceKind::Recording;
            std::uint64_t added = 0;
            if (oneBatch) {
                const std::vector<ArchivedFrame> batch{first, second};
                const auto stored = store->Store(batch);
                ASSERT_TRUE(stored) << stored.error();
                added = stored->added;
            } else {
                const auto stored = store->Store({&first, 1});
                const auto again = store->Store({&second, 1});
                ASSERT_TRUE(stored && again);
                added = stored->added + again->added;
            }
            FrameQuery query;
            query.station = call;
            std::vector<std::uint32_t> sources;
            ASSERT_TRUE(store->Read(
                query, [&](const StoredFrameView& frame) { sources.push_back(frame.sources); }));
            const std::string where = std::string(c.what) + (oneBatch ? ", one batch" : "");
            EXPECT_EQ(added, c.frames) << where;
            ASSERT_EQ(sources.size(), c.frames) << where;
            const std::size_t firstAt = c.laterMs < 0 && c.frames == 2 ? 1 : 0;
            EXPECT_EQ(sources[firstAt], c.sources) << where;
        }
    }
}

// Thousands of frames stamped in one second (a log without seconds) are each one frame,
// and the same thousands from another source add that source to each.
TEST_P(FrameStoreTest, ThousandsOfFramesOfOneSecondAreEachOneFrame) {
    constexpr std::uint32_t kFrames = 3000;
    std::vector<ArchivedFrame> logged;
    for (std::uint32_t n = 0; n < kFrames; ++n) {
        logged.push_back(ArchiveTestFrame(n, n % 1000, "no-seconds.log"));
    }
    auto store = Open();
    ASSERT_TRUE(store);
    const auto stored = store->Store(logged);
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(stored->added, kFrames);
    for (ArchivedFrame& frame : logged) {
        frame.source.name = "recording.wav";
        frame.receivedUtc += std::chrono::milliseconds(2000);
    }
    const auto again = store->Store(logged);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->added, 0u);
    EXPECT_EQ(again->alreadyHad, kFrames);
    std::uint32_t frames = 0;
    std::uint32_t twice = 0;
    ASSERT_TRUE(store->Read({}, [&](const StoredFrameView& frame) {
        ++frames;
        twice += frame.sources == 2 ? 1 : 0;
    }));
    EXPECT_EQ(frames, kFrames);
    EXPECT_EQ(twice, kFrames);
}

// Two programs storing the same pass at once both finish, and every frame is there once
// with both sources.
TEST_P(FrameStoreTest, TwoWritersAtOnceStoreEachFrameOnce) {
    constexpr std::uint32_t kFrames = 200;
    auto first = Open();
    auto second = Open();
    ASSERT_TRUE(first && second);
    const auto write = [](FrameStore& store, const char* source, std::string& failure) {
        for (const ArchivedFrame& frame : ArchiveTestFrames(0, kFrames, source)) {
            if (const auto stored = store.Store({&frame, 1}); !stored) {
                failure = stored.error();
                return;
            }
        }
    };
    std::string failed1, failed2;
    std::thread window(write, std::ref(*first), "window", std::ref(failed1));
    write(*second, "cli", failed2);
    window.join();
    EXPECT_EQ(failed1, "");
    EXPECT_EQ(failed2, "");
    std::uint32_t frames = 0;
    std::uint32_t twice = 0;
    ASSERT_TRUE(first->Read({}, [&](const StoredFrameView& frame) {
        ++frames;
        twice += frame.sources == 2 ? 1 : 0;
    }));
    EXPECT_EQ(frames, kFrames);
    EXPECT_EQ(twice, kFrames);
}

INSTANTIATE_TEST_SUITE_P(Stores, FrameStoreTest,
                         testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const testing::TestParamInfo<StoreKind>& info) {
                             return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
                         });

#ifdef SELVANO_WITH_POSTGRES
// What only a store on a server has: a database the program did not make, a server away.
class PostgresArchiveTest : public FrameStoreTest {};

// A database of a newer program, or of another program, is refused in words and left as
// it is.
TEST_P(PostgresArchiveTest, ANewerOrAnotherProgramsDatabaseIsLeftAlone) {
    auto& server = *Server().server;
    {
        auto store = Open();
        ASSERT_TRUE(store && store->Store(ArchiveTestFrames(0, 5)));
    }
    ASSERT_TRUE(server.Run(connection_, "UPDATE archive_version SET version = 99"));
    auto newer = PostgresFrameStore::Open(connection_);
    ASSERT_FALSE(newer);
    EXPECT_NE(newer.error().message.find("newer version"), std::string::npos)
        << newer.error().message;
    EXPECT_NE(newer.error().message.find("left as it is"), std::string::npos);
    EXPECT_FALSE(newer.error().serverAway);
    EXPECT_TRUE(
        server.Run(connection_,
                   "DO $$ BEGIN IF (SELECT version FROM archive_version) <> 99 OR "
                   "(SELECT count(*) FROM frame) <> 5 THEN RAISE 'changed'; END IF; END $$"));

    const std::string another = server.NewDatabase();
    ASSERT_TRUE(server.Run(another, "CREATE TABLE contacts (name TEXT)"));
    auto refused = PostgresFrameStore::Open(another);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("another program"), std::string::npos)
        << refused.error().message;
    EXPECT_FALSE(server.Run(another, "SELECT 1 FROM frame"));
}

// A database of the first version (frames without packed channels) is brought up to date
// when opened: its channels then read as its lines decode, and new frames go on being
// stored.
TEST_P(PostgresArchiveTest, AFirstVersionDatabaseGetsItsChannelsPacked) {
    auto& server = *Server().server;
    std::vector<ArchivedFrame> frames;
    for (std::uint32_t n = 0; n < 1500; ++n) {
        frames.push_back(
            ArchivedFrame{VariedLine(n), testing_support::ArchiveTestTime(std::int64_t{n} * 10000),
                          FrameSource{FrameSourceKind::Log, "pass.log"}, "K1ABC", true});
    }
    {
        auto store = Open();
        ASSERT_TRUE(store && store->Store(frames));
    }
    // What the first version left: the same frames, no blocks.
    ASSERT_TRUE(server.Run(connection_,
                           "DROP TABLE channel_block; UPDATE archive_version SET version = 1"));
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(server.Value(connection_, "SELECT max(version) FROM archive_version"), "3");
    ASSERT_TRUE(store->Store(ArchiveTestFrames(100000, 1)));
    ASSERT_TRUE(store->ReadPackedChannel({}, 2).has_value());
    for (const int channel : {2, kChannelTemperature, 5}) {
        const auto read = ReadChannel(*store, {}, channel);
        ASSERT_TRUE(read) << read.error();
        const ChannelSeries decoded = DecodedChannel(*store, {}, channel);
        EXPECT_EQ(read->values.size(), 1501u) << "channel " << channel;
        EXPECT_EQ(read->values, decoded.values) << "channel " << channel;
        EXPECT_EQ(read->receivedMs, decoded.receivedMs) << "channel " << channel;
    }
}

// Packed channel values that are not what the program wrote are told as damage, never
// read as values.
TEST_P(PostgresArchiveTest, DamagedChannelValuesAreTold) {
    auto& server = *Server().server;
    auto store = Open();
    ASSERT_TRUE(store && store->Store(ArchiveTestFrames(0, 10)));
    ASSERT_TRUE(server.Run(connection_, "UPDATE channel_block SET channel_2 = '\\x00ff'"));
    const auto read = ReadChannel(*store, {}, 2);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("damaged"), std::string::npos) << read.error();
    EXPECT_TRUE(ReadChannel(*store, {}, 5));
}

// A batch the server refuses stores none of its frames, and says why in words.
TEST_P(PostgresArchiveTest, ARefusedBatchStoresNothing) {
    auto store = Open();
    ASSERT_TRUE(store && store->Store(ArchiveTestFrames(0, 2)));
    auto batch = ArchiveTestFrames(10, 3);
    batch[1].station =
        "K1\xff\xfe"
        "ABC";  // not UTF-8: the server's database refuses it
    const auto stored = store->Store(batch);
    ASSERT_FALSE(stored);
    EXPECT_NE(stored.error().find("cannot write the archive database"), std::string::npos)
        << stored.error();
    EXPECT_EQ(*store->FrameCount(), 2u);
}

// A server that cannot be reached is told with where it is, never with the password of
// the connection string.
TEST_P(PostgresArchiveTest, AServerOutOfReachIsToldWithoutThePassword) {
    const auto store = PostgresFrameStore::Open("host=" + scratch_.Path().string() +
                                                " port=1 dbname=club user=k1abc password=Sekret42");
    ASSERT_FALSE(store);
    EXPECT_TRUE(store.error().serverAway);
    EXPECT_NE(store.error().message.find("cannot reach the archive database 'club'"),
              std::string::npos)
        << store.error().message;
    EXPECT_EQ(store.error().message.find("Sekret42"), std::string::npos) << store.error().message;

    const auto unreadable = PostgresFrameStore::Open("host=db dbname=club password=Sek ret42");
    ASSERT_FALSE(unreadable);
    EXPECT_NE(unreadable.error().message.find("cannot be read"), std::string::npos)
        << unreadable.error().message;
    EXPECT_EQ(unreadable.error().message.find("ret42"), std::string::npos)
        << unreadable.error().message;
}

// While the server is away a station's frames wait on this machine, and reach the server
// once when it is back, with the frames stored meanwhile. A spool that sends a batch the
// server already holds (a program killed after the server's commit, before the spool
// let go of the batch; two programs' spools with the same pass) adds nothing twice.
TEST_P(PostgresArchiveTest, FramesWaitWhileTheServerIsAwayAndArriveOnce) {
    auto& server = *Server().server;
    const auto spooled = [&](const char* name) {
        auto store =
            OpenServerArchive(connection_, scratch_.Path() / name, std::chrono::milliseconds(0));
        EXPECT_TRUE(store) << store.error();
        return std::unique_ptr<SpooledFrameStore>(
            static_cast<SpooledFrameStore*>(store->release()));
    };
    auto station = spooled("spool.sqlite");
    auto other = spooled("other-spool.sqlite");
    const auto first = station->Store(ArchiveTestFrames(0, 10));
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->added, 10u);

    ASSERT_TRUE(server.Stop());
    const auto away = ArchiveTestFrames(10, 30);
    for (auto* spool : {station.get(), other.get()}) {
        const auto waiting = spool->Store(away);
        ASSERT_TRUE(waiting) << waiting.error();
        EXPECT_EQ(waiting->added, 0u);
        EXPECT_EQ(waiting->waiting, 30u);
        EXPECT_NE(waiting->waitingBecause.find("cannot reach"), std::string::npos)
            << waiting->waitingBecause;
        EXPECT_EQ(*spool->Waiting(), 30u);
    }
    EXPECT_FALSE(station->FrameCount());

    ASSERT_TRUE(server.Restart());
    const auto back = station->Store(ArchiveTestFrames(40, 5));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->added, 35u);
    EXPECT_EQ(back->waiting, 0u);
    EXPECT_EQ(*station->Waiting(), 0u);
    const auto again = other->Store({});
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->added, 0u);
    EXPECT_EQ(again->alreadyHad, 30u);
    EXPECT_EQ(*other->Waiting(), 0u);

    // A batch the server refuses while it answers is not kept: the caller keeps it.
    auto refused = ArchiveTestFrames(100, 2);
    refused[1].station = "K1\xff";
    EXPECT_FALSE(station->Store(refused));
    EXPECT_EQ(*station->Waiting(), 0u);

    std::vector<std::uint32_t> sources;
    ASSERT_TRUE(
        station->Read({}, [&](const StoredFrameView& frame) { sources.push_back(frame.sources); }));
    EXPECT_EQ(sources, std::vector<std::uint32_t>(45, 1));
}

// selvano-cli --archive stores to the server conf.ini names; while the server is away the
// run ends well with its frames waiting on the station, and history, once the server is
// back, has every frame once. The connection string's password is never shown.
TEST_P(PostgresArchiveTest, SelvanoCliArchivesToTheConfiguredServer) {
    auto& server = *Server().server;
    const auto config = scratch_.Path() / ".config/selvano/selvano-decoder";
    std::filesystem::create_directories(config);
    scratch_.Write(".config/selvano/selvano-decoder/conf.ini",
                   "CALLSIGN=K1ABC\nARCHIVE_SERVER = " + connection_ + " password=Sekret42\n");
    const auto cli = [&](const std::string& arguments) {
        const std::string command = "cd '" + scratch_.Path().string() +
                                    "' && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME='" +
                                    scratch_.Path().string() + "' '" SELVANO_CLI_PATH "' " +
                                    arguments + " >out.txt 2>errors.txt";
        const int status = std::system(command.c_str());
        std::ifstream out(scratch_.Path() / "out.txt"), errors(scratch_.Path() / "errors.txt");
        return std::tuple(WEXITSTATUS(status), std::string(std::istreambuf_iterator<char>(out), {}),
                          std::string(std::istreambuf_iterator<char>(errors), {}));
    };
    scratch_.Write("first.log", "RX (2026-11-14 18:37:02Z): SEL01CA87850001E330000305\n");
    scratch_.Write("second.log", "RX (2026-11-14 18:37:40Z): SEL01CA87850001E340000305\n");
    auto [status, out, errors] = cli("--scan --archive first.log");
    ASSERT_EQ(status, 0) << errors;
    EXPECT_NE(errors.find("archived 1 new frames"), std::string::npos) << errors;

    ASSERT_TRUE(server.Stop());
    std::tie(status, out, errors) = cli("--scan --archive second.log");
    EXPECT_EQ(status, 0) << errors;
    EXPECT_NE(errors.find("1 frames wait on this machine for the archive server"),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("Sekret42"), std::string::npos) << errors;

    ASSERT_TRUE(server.Restart());
    std::tie(status, out, errors) = cli("history --channel bobc");
    ASSERT_EQ(status, 0) << errors;
    EXPECT_EQ(out,
              "received_utc,station,pass,raw,bobc_time_s,lowest_confidence\n"
              "2026-11-14T18:37:02.000Z,K1ABC,1,SEL01CA87850001E330000305,123696,\n"
              "2026-11-14T18:37:40.000Z,K1ABC,1,SEL01CA87850001E340000305,123712,\n");
}

INSTANTIATE_TEST_SUITE_P(Server, PostgresArchiveTest, testing::Values(StoreKind::Postgres),
                         [](const testing::TestParamInfo<StoreKind>&) { return "Postgres"; });
#endif

// A new archive file is made with its folder, in WAL mode, at the program's version.
TEST(SqliteArchive, ANewFileIsInWalModeAtTheProgramsVersion) {
    testing_support::ScratchFolder scratch;
    const auto file = scratch.Path() / "data/selvano/archive.sqlite";
    ASSERT_TRUE(OpenArchive(file));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT (SELECT user_version FROM pragma_user_version), "
                       "(SELECT journal_mode FROM pragma_journal_mode)",
                       -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), ArchiveSchemaVersion());
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// A file of the first version (frames without packed channels) is brought up to date when
// opened: its channels then read as its lines decode, and new frames go on being stored.
TEST(SqliteArchive, AFirstVersionFileGetsItsChannelsPacked) {
    testing_support::ScratchFolder scratch;
    const auto file = scratch.Path() / "archive.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::string sql = "BEGIN;" + std::string(ArchiveMigrations()[0]) +
                      "INSERT INTO station VALUES (1, 'K1ABC', 1);"
                      "INSERT INTO source VALUES (1, 'log', 'pass.log');";
    for (std::uint32_t n = 0; n < 1500; ++n) {
        sql += "INSERT INTO frame (received_ms, station_id, line, source_id) VALUES (" +
               std::to_string(1794681420000 + std::int64_t{n} * 10000) + ", 1, '" + VariedLine(n) +
               "', 1);";
    }
    sql += "PRAGMA user_version=1; COMMIT;";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    auto store = OpenArchive(file);
    ASSERT_TRUE(store) << store.error();
    ASSERT_TRUE((*store)->Store(ArchiveTestFrames(100000, 1)));
    for (const int channel : {2, kChannelTemperature, 5}) {
        const auto read = ReadChannel(**store, {}, channel);
        ASSERT_TRUE(read) << read.error();
        const ChannelSeries decoded = DecodedChannel(**store, {}, channel);
        EXPECT_EQ(read->values.size(), 1501u) << "channel " << channel;
        EXPECT_EQ(read->values, decoded.values) << "channel " << channel;
        EXPECT_EQ(read->receivedMs, decoded.receivedMs) << "channel " << channel;
    }
}

// Packed channel values that are not what the program wrote are told as damage, never
// read as values.
TEST(SqliteArchive, DamagedChannelValuesAreTold) {
    testing_support::ScratchFolder scratch;
    const auto file = scratch.Path() / "archive.sqlite";
    {
        auto store = OpenArchive(file);
        ASSERT_TRUE(store && (*store)->Store(ArchiveTestFrames(0, 10)));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "UPDATE channel_block SET channel_2 = x'00ff'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    auto store = OpenArchive(file);
    ASSERT_TRUE(store) << store.error();
    const auto read = ReadChannel(**store, {}, 2);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("damaged"), std::string::npos) << read.error();
    EXPECT_TRUE(ReadChannel(**store, {}, 5));
}

// Frames less than twenty minutes apart are one pass; the summary holds each channel's
// range and mean.
TEST(FramePasses, SplitAtTwentyMinutesOfSilence) {
    PassSummaries passes;
    FrameRecord record;
    SlotMask written;
    written.set(2);
    const std::int64_t minute = 60000;
    for (const auto& [at, volts] : std::vector<std::pair<std::int64_t, double>>{
             {0, 4.0}, {10 * minute, 3.0}, {29 * minute, 3.5}, {49 * minute, 3.9}}) {
        record.Value[2] = volts;
        passes.Add(at, record, written);
    }
    ASSERT_EQ(passes.Passes().size(), 2u);
    const PassSummary& first = passes.Passes()[0];
    EXPECT_EQ(first.frames, 3u);
    EXPECT_EQ(first.endMs, 29 * minute);
    EXPECT_EQ(first.channels[2].lowest, 3.0);
    EXPECT_EQ(first.channels[2].highest, 4.0);
    EXPECT_DOUBLE_EQ(first.channels[2].Mean(), 3.5);
    EXPECT_EQ(first.channels[3].values, 0u);
    EXPECT_EQ(passes.Passes()[1].startMs, 49 * minute);
}

}  // namespace
}  // namespace selvano
