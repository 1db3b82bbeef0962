// The start-up paths of the running program.
#pragma once

#include <QString>

#include "settings/program_paths.h"

namespace selvano {

// ImagePath and ConfigPath for the folder that holds this program's executable, written
// with the platform's separator ("\" on Windows, "/" elsewhere).
ProgramPaths ThisProgramPaths();

// Whether the program in programFolder is installed under a prefix (bin/ with its converter
// in libexec/selvano/), rather than run from a build folder or a portable copy, which keep
// the converter beside the program. Never on Windows, where every copy is portable.
bool IsInstalledProgram(const QString& programFolder);

}  // namespace selvano
