#include "ui/program_environment.h"

#include "export/qt/program_folder.h"

namespace selvano {

ProgramEnvironment ProgramEnvironment::ThisProgram() {
    return {ThisProgramPaths(), DefaultScreenshotEnvironment()};
}

}  // namespace selvano
