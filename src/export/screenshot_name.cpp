/*
 * Builds screenshot file names from a path prefix and the date, and derives each bitmap's PNG
 * name; whether a name is taken is decided by the caller's exists function.
 */
#include "export/screenshot_name.h"

#include <cstdio>

namespace selvano {

namespace {

constexpr std::string_view kBitmapExtension = ".bmp";
constexpr std::string_view kPngExtension = ".png";

// Compares the last four characters with ".bmp", folding only ASCII capitals, so "a.BMP" matches
// and a name shorter than four characters never does.
bool EndsWithBitmapExtension(std::string_view name) {
    if (name.size() < kBitmapExtension.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - kBitmapExtension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kBitmapExtension[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string DateDigits(CalendarDate date) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%02d%02d%04d", date.day, date.month, date.year);
    return digits;
}

std::string ScreenshotBitmapName(std::string_view imagePath, CalendarDate date) {
    return std::string(imagePath) + "sel2_" + DateDigits(date) + std::string(kBitmapExtension);
}

std::string FreeScreenshotBitmapName(std::string_view imagePath, CalendarDate date,
                                     const std::function<bool(const std::string&)>& exists) {
    const std::string stem = std::string(imagePath) + "sel2_" + DateDigits(date);
    std::string name = stem + std::string(kBitmapExtension);
    // Both the bitmap and its PNG must be free: if "sel2_22032021.bmp" exists and
    // "sel2_22032021_2.png" does too, the result is "sel2_22032021_3.bmp".
    for (int number = 2; exists(name) || exists(PngNameFor(name)); ++number) {
        name = stem + "_" + std::to_string(number) + std::string(kBitmapExtension);
    }
    return name;
}

std::string PngNameFor(std::string_view bitmapName) {
    // "shot.BMP" becomes "shot.png", while "shot.txt" becomes "shot.txt.png".
    if (EndsWithBitmapExtension(bitmapName)) {
        bitmapName.remove_suffix(kBitmapExtension.size());
    }
    return std::string(bitmapName) + std::string(kPngExtension);
}

}  // namespace selvano
