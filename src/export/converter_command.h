// The command line of the PNG converter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace selvano {

// The converter's program name; the platform adds its own suffix (".exe") when searching.
inline constexpr std::string_view kConverterName = "nconvert";

// The arguments that turn bitmapPath into a 256-colour PNG beside it and delete the
// bitmap afterwards. The path is one argument whatever it holds: the converter is started
// with an argument list, never through a shell.
std::vector<std::string> ConverterArguments(std::string_view bitmapPath);

}  // namespace selvano
