// The command line and the standard streams as the program sees them on every system:
// arguments and file names in UTF-8, and output bytes written as they are.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace selvano::cli {

// The arguments after the program's name, in UTF-8. (On Windows, argv holds them in the
// ANSI code page, which loses every character outside it.)
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Opens the file named in UTF-8 for reading bytes, or nullptr with errno set.
std::FILE* OpenInput(const std::string& utf8Path);

// Standard input and output carry bytes: no LF becomes CR LF on the way out (Windows text
// mode would), and no CR LF is folded on the way in.
void UseBinaryStandardStreams();

// The console shows the program's UTF-8 as UTF-8 (Windows' consoles start in an old code
// page that turns every name outside it into garbage) and gets its own code page back when
// the program ends. Elsewhere nothing is needed.
void UseUtf8Console();

}  // namespace selvano::cli
