// What the main window takes from the machine it runs on: where the program lives, today's
// date and the PNG converter. Tests hand in their own.
#pragma once

#include "export/qt/screenshot_exporter.h"
#include "settings/program_paths.h"

namespace selvano {

struct ProgramEnvironment {
    ProgramPaths paths;                 // the settings file and the first screenshot folder
    ScreenshotEnvironment screenshots;  // today's date and the converter

    // The folder of this program's executable, the local date, the converter beside it.
    static ProgramEnvironment ThisProgram();
};

}  // namespace selvano
