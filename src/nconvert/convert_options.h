// The command line of nconvert, our PNG converter.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace selvano::nconvert {

struct ConvertOptions {
    bool help = false;
    bool version = false;
    bool quiet = false;          // -quiet: nothing printed on success
    bool deleteSource = false;   // -D: delete each input once its PNG is written
    bool reduceColours = false;  // -colors 256: at most 256 colours in the PNG
    std::vector<std::string> files;
};

struct ParsedConvertArguments {
    std::optional<ConvertOptions> options;
    std::string error;  // what is wrong with the command line, when options is empty
};

// Reads the arguments after the program name:
//   -out png [-colors 256] [-quiet] [-D] FILE...   or   --help   or   --version
ParsedConvertArguments ParseConvertArguments(const std::vector<std::string>& arguments);

extern const char* const kConvertUsage;

}  // namespace selvano::nconvert
