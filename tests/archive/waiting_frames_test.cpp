// Frames kept in a waiting file come back whole, are stored once however often the file
// is read, and a file that is not one is moved aside and told, never taken for frames.
#include <gtest/gtest.h>

#include <fstream>

#include "archive/archive_file.h"
#include "archive/waiting_frames.h"
#include "archive_frames.h"
#include "common/scratch_folder.h"
#include "line_decoding_store.h"

namespace selvano {
namespace {

using testing_support::ArchiveTestFrame;

// Three frames that test the waiting-file format at its edges. The second has a source name
// holding a backslash, a tab and a line end, a confidence with many digits and a Recording kind.
// The third has empty source and station names, a zero confidence and a SoundCard kind. Each call
// builds the list anew, so the same frames can be compared after they pass through a file.
std::vector<ArchivedFrame> OddFrames() {
    std::vector<ArchivedFrame> frames;
    frames.push_back(ArchiveTestFrame(1, 0));
    frames.push_back(ArchiveTestFrame(2, 10000, "C:\\passes\\a\tb\nc.log", "DL0XYZ", false));
    frames.back().lowestConfidence = 0.1234567F;
    frames.back().source.kind = FrameSourceKind::Recording;
    frames.push_back(ArchiveTestFrame(3, 20000, "", ""));
    frames.back().lowestConfidence = 0.0F;
    frames.back().source.kind = FrameSourceKind::SoundCard;
    return frames;
}

// The size check is an ASSERT, so a size mismatch returns before the loop can index past the
// shorter list.
void ExpectSameFrames(const std::vector<ArchivedFrame>& read,
                      const std::vector<ArchivedFrame>& written) {
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].line, written[i].line);
        EXPECT_EQ(read[i].receivedUtc, written[i].receivedUtc);
        EXPECT_EQ(read[i].source, written[i].source);
        EXPECT_EQ(read[i].station, written[i].station);
        EXPECT_EQ(read[i].ownStation, written[i].ownStation);
        // The confidence is compared exactly, so the file must give back 0.1234567F without
        // rounding it.
        EXPECT_EQ(read[i].lowestConfidence, written[i].lowestConfidence);
    }
}

// A store that fails every write, as a full disk does.
class FullStore : public testing_support::LineDecodingStore {
  public:
    using LineDecodingStore::LineDecodingStore;
    // Every call fails with this text, and StoreWaitingFrames is expected to pass it on in its
    // problems.
    Expected<StoreCount, std::string> Store(std::span<const ArchivedFrame>) override {
        return Unexpected<std::string>("the disk is full");
    }
};

TEST(WaitingFrames, KeptFramesAreStoredOnceAndTheirFileRemoved) {
    testing_support::ScratchFolder scratch;
    // The folder is derived from the archive's path before the archive is opened.
    const auto folder = WaitingFramesFolder(scratch.Path() / "archive.sqlite");
    // KeepWaitingFrames returns the path of the file it wrote, which is read back here.
    const auto kept = KeepWaitingFrames(folder, OddFrames());
    ASSERT_TRUE(kept) << kept.error();
    std::ifstream in(*kept, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // The file is read in binary mode, so its line ends reach WaitingFramesOf as they were
    // written.
    const auto read = WaitingFramesOf(text);
    ASSERT_TRUE(read);
    ExpectSameFrames(*read, OddFrames());

    auto store = OpenArchive(scratch.Path() / "archive.sqlite");
    ASSERT_TRUE(store) << store.error();
    // A full disk leaves the file where it is.
    FullStore full(**store);
    // With the failing store, no file counts as stored, the failure becomes one problem, and the
    // file stays for a later attempt.
    WaitingFramesStored stored = StoreWaitingFrames(full, folder);
    EXPECT_EQ(stored.files, 0u);
    ASSERT_EQ(stored.problems.size(), 1u);
    EXPECT_NE(stored.problems[0].find("the disk is full"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(*kept));

    // The real store takes all three frames and the file is removed.
    stored = StoreWaitingFrames(**store, folder);
    EXPECT_EQ(stored.files, 1u);
    EXPECT_EQ(stored.count.added, 3u);
    EXPECT_TRUE(stored.problems.empty());
    EXPECT_FALSE(std::filesystem::exists(*kept));
    // Killed before the file was removed: the next start reads it again and stores nothing.
    std::ofstream(*kept, std::ios::binary) << text;
    // The same bytes again are matched against the stored frames: nothing is added, all three
    // count as already had, and the archive still holds 3.
    stored = StoreWaitingFrames(**store, folder);
    EXPECT_EQ(stored.count.added, 0u);
    EXPECT_EQ(stored.count.alreadyHad, 3u);
    const auto count = (*store)->FrameCount();
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, 3u);

    std::vector<ArchivedFrame> archived;
    ASSERT_TRUE((*store)->Read({}, [&](const StoredFrameView& frame) {
        // The view gives sources only as a count, so the source is left empty here and checked
        // through SourcesOf below.
        archived.push_back(ArchivedFrame{std::string(frame.line),
                                         ReceptionTime(std::chrono::milliseconds(frame.receivedMs)),
                                         {},
                                         std::string(frame.station),
                                         frame.ownStation,
                                         frame.lowestConfidence});
    }));
    ASSERT_EQ(archived.size(), 3u);
    // Frames are read in time order, so index 1 is the frame at 10000 ms from DL0XYZ.
    EXPECT_EQ(archived[1].station, "DL0XYZ");
    EXPECT_FALSE(archived[1].ownStation);
    const auto sources = (*store)->SourcesOf(
        "DL0XYZ", archived[1].receivedUtc.time_since_epoch().count(), archived[1].line);
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->size(), 1u);
    // The source name with its backslash, tab and line end comes out of the archive unchanged.
    EXPECT_EQ((*sources)[0], OddFrames()[1].source);
}

// A file cut short or of another kind is moved aside and told; the others are stored.
TEST(WaitingFrames, AFileThatHoldsNoFramesIsMovedAsideAndTold) {
    testing_support::ScratchFolder scratch;
    const auto folder = WaitingFramesFolder(scratch.Path() / "archive.sqlite");
    const auto kept = KeepWaitingFrames(folder, OddFrames());
    ASSERT_TRUE(kept) << kept.error();
    std::ifstream in(*kept, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    // The three texts are the good file cut by five bytes, text of another kind, and nothing at
    // all; each must be refused.
    for (const std::string& damaged :
         {text.substr(0, text.size() - 5), std::string("not frames\n"), std::string()}) {
        EXPECT_FALSE(WaitingFramesOf(damaged)) << damaged;
    }
    const auto cut = folder / "0-cut.frames";
    // The cut copy goes beside the good file, so one pass over the folder meets both.
    std::ofstream(cut, std::ios::binary) << text.substr(0, text.size() - 5);

    auto store = OpenArchive(scratch.Path() / "archive.sqlite");
    ASSERT_TRUE(store) << store.error();
    const WaitingFramesStored stored = StoreWaitingFrames(**store, folder);
    // The good file is still stored whole, with its three frames, and the cut one gives the only
    // problem.
    EXPECT_EQ(stored.files, 1u);
    EXPECT_EQ(stored.count.added, 3u);
    ASSERT_EQ(stored.problems.size(), 1u);
    EXPECT_NE(stored.problems[0].find("0-cut.frames holds no frames"), std::string::npos)
        << stored.problems[0];
    // The damaged file is renamed with a .damaged suffix, not deleted, so its bytes stay on disk.
    EXPECT_TRUE(std::filesystem::exists(folder / "0-cut.frames.damaged"));
    EXPECT_FALSE(std::filesystem::exists(cut));
}

}  // namespace
}  // namespace selvano
