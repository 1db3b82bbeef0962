/*
 * Checks WriteNewFile, which writes bytes under a name only if nothing stands there yet. On
 * failure it returns an error holding the system's reason text and a nameTaken flag. Each test
 * works in its own ScratchFolder and compares the folder's listing, so a leftover partial or
 * helper file fails the test. The failures covered are a file size limit (POSIX only), a missing
 * folder, and a name already held by a file, a folder, a link to a file or a dangling link.
 */
#include "export/new_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#ifndef _WIN32
#include "common/file_size_limit.h"
#endif
#include "common/scratch_folder.h"

namespace selvano {
namespace {

namespace fs = std::filesystem;
using testing_support::ScratchFolder;

// Reads only the names, without following links, and keeps them in a set so listings compare
// regardless of order.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Binary mode keeps bytes such as \0 and \xFF, and line ends, unchanged in the comparison.
std::string Content(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WriteNewFile, WritesEveryByteUnderTheNameAndNothingElse) {
    const ScratchFolder folder;
    // The length argument is needed because the NUL would otherwise end the literal. The content
    // is 100004 bytes in all.
    const std::string bytes = std::string("BM\0\xFF", 4) + std::string(100000, 'x');
    const NewFileResult result = WriteNewFile((folder.Path() / "shot.bmp").string(), bytes);
    EXPECT_TRUE(result) << result.error().reason;
    EXPECT_EQ(Content(folder.Path() / "shot.bmp"), bytes);
    // Only the target name may appear; no helper file may be left beside it.
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"shot.bmp"});
}

#ifndef _WIN32  // a file size limit for a process is a POSIX resource limit
TEST(WriteNewFile, FullDiskGivesTheSystemsReasonAndLeavesNoFile) {
    const ScratchFolder folder;
    NewFileResult result;
    {
        // The braces end fullDisk before the checks run. The 5000 bytes exceed the 1000-byte
        // limit.
        const testing_support::FileSizeLimit fullDisk(1000);
        result = WriteNewFile((folder.Path() / "shot.png").string(), std::string(5000, 'x'));
    }
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().nameTaken);
    // This is the system's own text for a write past the size limit.
    EXPECT_EQ(result.error().reason, "File too large");
    // The failed write must leave no partial file.
    EXPECT_TRUE(Entries(folder.Path()).empty());
}
#endif

TEST(WriteNewFile, MissingFolderGivesTheSystemsReason) {
    const ScratchFolder folder;
    // "gone" is never created, so the file cannot be opened.
    const NewFileResult result = WriteNewFile((folder.Path() / "gone/shot.png").string(), "x");
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().nameTaken);
    EXPECT_EQ(result.error().reason, "No such file or directory");
}

// What may already stand at the name: each is left exactly as it was.
struct NameInUse {
    const char* what;
    // Builds the entry under shot.png inside the given folder; it may throw where links cannot be
    // made.
    void (*make)(const fs::path& folder);
};

void PrintTo(const NameInUse& c, std::ostream* os) {
    *os << c.what;
}

class TakenName : public testing::TestWithParam<NameInUse> {};

TEST_P(TakenName, IsNeitherWrittenThroughNorReplaced) {
    const ScratchFolder folder;
    // own.bmp gives the relative link a target, and its content is checked afterwards to show
    // nothing wrote through the link.
    folder.Write("own.bmp", "own picture");
    try {
        GetParam().make(folder.Path());
    } catch (const fs::filesystem_error& error) {
        // Windows makes symbolic links only with a privilege, and Wine not at all.
        GTEST_SKIP() << "cannot be made on this system: " << error.what();
    }
    // The listing is taken after the entry is made, so the write must add, remove or replace
    // nothing.
    const std::set<std::string> before = Entries(folder.Path());

    const NewFileResult result = WriteNewFile((folder.Path() / "shot.png").string(), "new");

    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().nameTaken);
    // The wording differs from case to case, so only the presence of a reason is checked.
    EXPECT_FALSE(result.error().reason.empty());
    EXPECT_EQ(Entries(folder.Path()), before);
    EXPECT_EQ(Content(folder.Path() / "own.bmp"), "own picture");
    // planted.png is where the dangling link points; writing through the link would create it.
    EXPECT_FALSE(fs::exists(folder.Path() / "planted.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TakenName,
    testing::Values(
        NameInUse{"a file", [](const fs::path& f) { std::ofstream(f / "shot.png") << "earlier"; }},
        NameInUse{"a folder", [](const fs::path& f) { fs::create_directory(f / "shot.png"); }},
        NameInUse{"a link to another file",
                  [](const fs::path& f) { fs::create_symlink("own.bmp", f / "shot.png"); }},
        NameInUse{"a link to nowhere", [](const fs::path& f) {
                      // The absolute target is never created, so this link dangles.
                      fs::create_symlink(f / "planted.png", f / "shot.png");
                  }}));

}  // namespace
}  // namespace selvano
