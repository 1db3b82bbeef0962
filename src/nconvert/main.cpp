// nconvert: turns screenshots (Windows bitmaps) into PNG files of at most 256 colours.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "nconvert/convert_options.h"
#include "nconvert/png_file_conversion.h"

namespace {

constexpr const char* kProgram = "nconvert";

// Messages go to stderr prefixed with the program name, in the local 8-bit encoding.
void Complain(const QString& what) {
    std::fprintf(stderr, "%s: %s\n", kProgram, what.toLocal8Bit().constData());
}

}  // namespace

// Arguments come from QCoreApplication, decoded from the local encoding, with the program name
// skipped through mid(1).
int main(int argc, char** argv) {
    using namespace selvano::nconvert;
    QCoreApplication application(argc, argv);

    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        arguments.push_back(argument.toStdString());
    }
    const auto parsed = ParseConvertArguments(arguments);
    // Exit status 2 for a wrong command line, as the usage text says.
    if (!parsed) {
        Complain(QString::fromStdString(parsed.error()));
        std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
        return 2;
    }
    const ConvertOptions& options = *parsed;
    if (options.help) {
        std::fputs(kConvertUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", kProgram, SELVANO_VERSION);
        return 0;
    }

    int status = 0;
    // Each file is converted on its own: a failure sets status 1, and the remaining files are
    // still tried.
    for (const std::string& file : options.files) {
        const auto conversion = ConvertToPng(QString::fromStdString(file), options);
        if (!conversion) {
            Complain(conversion.error());
            status = 1;
            continue;
        }
        // A warning, such as a source that could not be deleted, is printed but leaves the status
        // at 0.
        if (!conversion->warning.isEmpty()) {
            Complain(conversion->warning);
        }
        if (!options.quiet) {
            // Prints "input -> output" for each success unless -quiet was given.
            std::printf("%s -> %s\n", file.c_str(), conversion->pngPath.toLocal8Bit().constData());
        }
    }
    return status;
}
