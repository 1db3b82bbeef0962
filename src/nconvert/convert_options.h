// The command line of nconvert, our PNG converter.
#pragma once

#include <string>
#include <vector>

#include "common/expected.h"

namespace selvano::nconvert {

struct ConvertOptions {
    bool help = false;
    bool version = false;
    bool quiet = false;          // -quiet: nothing printed on success
    bool deleteSource = false;   // -D: delete each input once its PNG is written
    bool reduceColours = false;  // -colors 256: at most 256 colours in the PNG
    std::vector<std::string> files;
};

// Reads the arguments after the program name:
//   -out png [-colors 256] [-quiet] [-D] FILE...   or   --help   or   --version
// A wrong command line gives what is wrong with it.
Expected<ConvertOptions, std::string> ParseConvertArguments(
    const std::vector<std::string>& arguments);

extern const char* const kConvertUsage;

}  // namespace selvano::nconvert
