// Where the program looks for its settings and writes screenshots before any settings.
#pragma once

#include <string>
#include <string_view>

namespace selvano {

struct ProgramPaths {
    std::string ImagePath;   // the program's folder with a trailing separator; empty: none
    std::string ConfigPath;  // the station-wide settings file, read before the user's
};

// The start-up paths for a program in folder (a build folder or a portable copy), written
// with the platform's separator: conf.ini beside the program, screenshots there too. A
// folder that already ends in the separator (a root such as "/") gets no second one.
ProgramPaths ProgramFolderPaths(std::string_view folder, char separator);

// The station-wide settings file of a program installed under a system prefix.
inline constexpr std::string_view kStationSettingsFile = "/etc/xdg/selvano/conf.ini";

// The start-up paths of a program installed under a system prefix, whose folder belongs to
// the system and is never written (not even by root): the station's settings file, and no
// screenshot folder of the program's own.
ProgramPaths InstalledProgramPaths(std::string_view stationSettingsFile = kStationSettingsFile);

// Where screenshots go when no settings file names a folder: the program's folder
// (programImagePath, a portable copy keeps its pictures beside itself) while it can be
// written, else the user's pictures folder, as a prefix ending in the separator. An
// installed program's folder belongs to the system: it has no programImagePath and is
// never writable here.
std::string DefaultScreenshotPrefix(const std::string& programImagePath, bool programFolderWritable,
                                    std::string_view picturesFolder, char separator);

}  // namespace selvano
