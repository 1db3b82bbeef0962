/*
 * Gives the archive's file names within a data folder and opens the archive: a local SQLite store,
 * or, in builds with PostgreSQL, a server store behind a spooling store. Each opener hands back
 * its store as a FrameStore and passes any opening error on as text.
 */
#include "archive/archive_file.h"

#include "archive/sqlite_frame_store.h"
#ifdef SELVANO_WITH_POSTGRES
#include "archive/postgres_frame_store.h"
#include "archive/spooled_frame_store.h"
#endif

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

#ifdef SELVANO_WITH_POSTGRES
Expected<std::unique_ptr<FrameStore>, std::string> OpenServerArchive(
    const std::string& connection, const std::filesystem::path& spoolFile,
    std::chrono::milliseconds retryAfter) {
    // The server is not opened here; the spooling store calls this lambda when it needs the
    // server. The lambda copies the connection string, so the string outlives this call.
    auto store = SpooledFrameStore::Open(
        spoolFile,
        [connection]() -> Expected<std::unique_ptr<FrameStore>, std::string> {
            auto opened = PostgresFrameStore::Open(connection);
            if (!opened) {
                // Only the message text of the server's error is passed on.
                return Unexpected<std::string>(opened.error().message);
            }
            return std::unique_ptr<FrameStore>(std::move(*opened));
        },
        retryAfter);
    if (!store) {
        return Unexpected<std::string>(store.error());
    }
    return std::unique_ptr<FrameStore>(std::move(*store));
}
#endif

}  // namespace selvano
