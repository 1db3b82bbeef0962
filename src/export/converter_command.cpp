/*
 * Builds the converter's argument list, with the bitmap path as the last argument.
 */
#include "export/converter_command.h"

namespace selvano {

std::vector<std::string> ConverterArguments(std::string_view bitmapPath) {
    return {"-out", "png", "-colors", "256", "-quiet", "-D", std::string(bitmapPath)};
}

}  // namespace selvano
