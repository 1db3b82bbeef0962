/*
 * Parses nconvert's arguments into ConvertOptions, or into an error message for the caller to
 * print. Arguments are read left to right. --help or --version returns at once with the rest
 * unread, so mistakes after them are not reported. The two required parts, -out png and at least
 * one file, are checked only after every argument has been read. Any word not starting with '-',
 * and a lone '-', is taken as a file.
 */
#include "nconvert/convert_options.h"

namespace selvano::nconvert {

// The text that --help prints; the exit statuses it names are the ones main returns.
const char* const kConvertUsage =
    "Usage: nconvert -out png [-colors 256] [-quiet] [-D] FILE...\n"
    "Converts each picture FILE (a Windows bitmap, for instance) into a PNG file beside it,\n"
    "named like FILE with its \".bmp\" extension replaced by \".png\" (or \".png\" added).\n"
    "An existing file of that name is never replaced: FILE then fails and is kept.\n"
    "\n"
    "  -out png      write PNG files (the only output format)\n"
    "  -colors 256   reduce the picture to at most 256 colours (the only count offered)\n"
    "  -quiet        print nothing when all goes well\n"
    "  -D            delete FILE once its PNG file has been written completely\n"
    "  --help        show this help\n"
    "  --version     show the version\n"
    "\n"
    "Exit status: 0 when every file was converted, 1 when a file could not be converted\n"
    "(it is then kept), 2 when the command line is wrong.\n";

namespace {

// Folds only ASCII letters, so "-out PNG" is accepted.
std::string Lowercase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

Unexpected<std::string> Error(std::string message) {
    return Unexpected<std::string>(std::move(message));
}

}  // namespace

Expected<ConvertOptions, std::string> ParseConvertArguments(
    const std::vector<std::string>& arguments) {
    ConvertOptions options;
    bool outputChosen = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Whether a following argument exists, for the options that take a value.
        const bool hasValue = i + 1 < arguments.size();
        // Returns at once: "--help -bogus" shows the help rather than an error.
        if (argument == "--help" || argument == "-help") {
            options.help = true;
            return options;
        }
        if (argument == "--version") {
            options.version = true;
            return options;
        }
        if (argument == "-out") {
            if (!hasValue) {
                return Error("option -out needs a format: -out png");
            }
            // The ++i consumes the value, so it is not also taken as a file; the comparison
            // ignores case.
            if (Lowercase(arguments[++i]) != "png") {
                return Error("only PNG output is offered (-out png), not '" + arguments[i] + "'");
            }
            outputChosen = true;
        } else if (argument == "-colors") {
            if (!hasValue) {
                return Error("option -colors needs a count: -colors 256");
            }
            // Compared exactly, so "0256" or "256.0" is refused.
            if (arguments[++i] != "256") {
                return Error("only -colors 256 is offered, not '" + arguments[i] + "'");
            }
            options.reduceColours = true;
        } else if (argument == "-quiet") {
            options.quiet = true;
        } else if (argument == "-D") {
            options.deleteSource = true;
        } else if (argument.size() > 1 && argument.front() == '-') {
            return Error("unknown option '" + argument + "'");
        } else {
            options.files.push_back(argument);
        }
    }
    // Checked after the loop, so option order is free: "a.bmp -out png" is accepted.
    if (!outputChosen) {
        return Error("no output format given: use -out png");
    }
    if (options.files.empty()) {
        return Error("no file to convert given");
    }
    return options;
}

}  // namespace selvano::nconvert
