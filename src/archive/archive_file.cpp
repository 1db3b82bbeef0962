#include "archive/archive_file.h"

#include "archive/sqlite_frame_store.h"

namespace selvano {

std::filesystem::path ArchiveFile(const std::filesystem::path& dataFolder) {
    return dataFolder / "archive.sqlite";
}

std::filesystem::path ArchiveSpoolFile(const std::filesystem::path& dataFolder) {
    return dataFolder / "archive-server-spool.sqlite";
}

Expected<std::unique_ptr<FrameStore>, std::string> OpenArchive(const std::filesystem::path& path) {
    auto store = SqliteFrameStore::Open(path);
    if (!store) {
        return Unexpected<std::string>(store.error());
    }
    return std::unique_ptr<FrameStore>(std::move(*store));
}

}  // namespace selvano
