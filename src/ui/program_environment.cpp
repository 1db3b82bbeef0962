#include "program_environment.h"

#include "program_folder.h"

namespace selvano {

ProgramEnvironment ProgramEnvironment::ThisProgram() {
    return {ThisProgramPaths(), DefaultScreenshotEnvironment()};
}

}  // namespace selvano
