// File names with wildcards, which Windows' shells hand to the program as they are.
#pragma once

#include <string>
#include <vector>

namespace selvano::cli {

// The file names with every name that holds * or ? replaced by the files it matches, in
// name order ("logs\*.txt" gives "logs\a.txt", "logs\b.txt"). The wildcards count in the
// last part of a name only; a pattern that matches nothing stays as it is, so that the
// program says it cannot be read. On Windows only: elsewhere the shell has expanded the
// names, and what is left is a name that holds the character itself.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& names);

}  // namespace selvano::cli
