/*
 * Builds the start-up path prefixes, each ending in the separator: a portable copy keeps conf.ini
 * and screenshots in its own folder, and an installed copy has only the station file.
 */
#include "settings/program_paths.h"

namespace selvano {

namespace {

// An empty folder yields just the separator ("/"), and "/opt/x" yields "/opt/x/".
std::string FolderPrefix(std::string_view folder, char separator) {
    std::string prefix(folder);
    if (!prefix.ends_with(separator)) {
        prefix += separator;
    }
    return prefix;
}

}  // namespace

ProgramPaths ProgramFolderPaths(std::string_view folder, char separator) {
    const std::string prefix = FolderPrefix(folder, separator);
    return ProgramPaths{prefix, prefix + "conf.ini"};
}

ProgramPaths InstalledProgramPaths(std::string_view stationSettingsFile) {
    return ProgramPaths{std::string(), std::string(stationSettingsFile)};
}

std::string DefaultScreenshotPrefix(const std::string& programImagePath, bool programFolderWritable,
                                    std::string_view picturesFolder, char separator) {
    // Without a pictures folder the program's path is kept even when it cannot be written; for an
    // installed copy that path is empty.
    if (programFolderWritable || picturesFolder.empty()) {
        return programImagePath;
    }
    return FolderPrefix(picturesFolder, separator);
}

}  // namespace selvano
