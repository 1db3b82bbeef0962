/*
 * Joins this program's paths with the default screenshot environment.
 */
#include "ui/program_environment.h"

#include "ui/program_folder.h"

namespace selvano {

ProgramEnvironment ProgramEnvironment::ThisProgram() {
    return {ThisProgramPaths(), DefaultScreenshotEnvironment()};
}

}  // namespace selvano
