// The archive's own commands of selvano-cli:
//   selvano-cli history [options]   frames or passes from the archive
//   selvano-cli import [options] FILE...   other programs' and stations' frames into it
#pragma once

#include <string>
#include <vector>

namespace selvano::cli {

// Whether the arguments start with one of the archive's commands.
bool IsArchiveCommand(const std::vector<std::string>& arguments);

// Runs the command (arguments[0] is its name); returns the exit status: 0 done, 1 an
// archive or a file that could not be used, 2 a usage error.
int RunArchiveCommand(const std::vector<std::string>& arguments);

extern const char* const kArchiveUsage;

}  // namespace selvano::cli
