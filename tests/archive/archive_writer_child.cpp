// archive_writer_child ARCHIVE SOURCE COUNT: stores COUNT frames one by one, each in its
// own transaction, and writes the number of each frame on its own line once it is
// committed. A frame line depends on its number only, so two children with the same
// COUNT write the same frames.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/archive_file.h"
#include "archive_frames.h"

int main(int argc, char** argv) {
    using namespace selvano;
    if (argc != 4) {
        std::fputs("usage: archive_writer_child ARCHIVE SOURCE COUNT\n", stderr);
        return 2;
    }
    auto store = OpenArchive(argv[1]);
    if (!store) {
        std::fprintf(stderr, "%s\n", store.error().c_str());
        return 1;
    }
    const auto count = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    for (std::uint32_t n = 0; n < count; ++n) {
        const ArchivedFrame frame =
            testing_support::ArchiveTestFrame(n, std::int64_t{n} * 10000, argv[2]);
        const auto stored = (*store)->Store({&frame, 1});
        if (!stored) {
            std::fprintf(stderr, "%s\n", stored.error().c_str());
            return 1;
        }
        std::printf("%u\n", n + 1);
        std::fflush(stdout);
    }
    return 0;
}
