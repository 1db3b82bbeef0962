// Where the program looks for its settings and writes screenshots before any settings.
#pragma once

#include <string>
#include <string_view>

namespace selvano {

struct ProgramPaths {
    std::string ImagePath;   // the program's folder with a trailing separator
    std::string ConfigPath;  // the settings file "conf.ini" in the program's folder
};

// The start-up paths for a program in folder, written with the platform's separator.
// A folder that already ends in the separator (a root such as "/") gets no second one.
ProgramPaths ProgramFolderPaths(std::string_view folder, char separator);

// Where screenshots go when no settings file names a folder: the program's folder
// (programImagePath, a portable copy keeps its pictures beside itself) while it can be
// written, else the user's pictures folder, as a prefix ending in the separator. An
// installed program's folder belongs to the system.
std::string DefaultScreenshotPrefix(const std::string& programImagePath, bool programFolderWritable,
                                    std::string_view picturesFolder, char separator);

}  // namespace selvano
