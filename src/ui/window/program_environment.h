// What the main window takes from the machine it runs on: where the program lives, today's
// date and the PNG converter. Tests hand in their own.
#pragma once

#include "export/qt/screenshot_exporter.h"
#include "settings/program_paths.h"

#include <string>

namespace selvano {

// The places of the user who runs the program, for an installed copy whose own folder
// belongs to the system.
struct UserPlaces {
    std::string configPath;      // the user's conf.ini, read after the program's; empty: none
    std::string picturesFolder;  // where screenshots go when the program's folder is closed
    std::string dataFolder;      // the user's data of this program (frames waiting to be shared)
};

struct ProgramEnvironment {
    ProgramPaths paths;                 // the settings file and the first screenshot folder
    ScreenshotEnvironment screenshots;  // today's date and the converter
    UserPlaces user;
    bool programFolderWritable = true;

    // The folder of this program's executable, the local date, the converter beside it,
    // and the user's configuration and pictures folders.
    static ProgramEnvironment ThisProgram();
};

}  // namespace selvano
