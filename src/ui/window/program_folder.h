// The start-up paths of the running program.
#pragma once

#include "settings/program_paths.h"

namespace selvano {

// ImagePath and ConfigPath for the folder that holds this program's executable, written
// with the platform's separator ("\" on Windows, "/" elsewhere).
ProgramPaths ThisProgramPaths();

}  // namespace selvano
