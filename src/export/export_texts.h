// What the screenshot export tells the operator, word for word.
#pragma once

#include <string>
#include <string_view>

namespace selvano {

inline constexpr std::string_view kExportErrorTitle = "Error";
inline constexpr std::string_view kConverterNotFoundText = "nconvert.exe not found";

// Status line texts, one for each step of a screenshot.
inline std::string BitmapSavedText(std::string_view bitmapName) {
    return std::string(bitmapName) + " saved";
}
inline std::string PngConvertedText(std::string_view pngName) {
    return std::string(pngName) + " converted and saved";
}
inline std::string PngConversionFailedText(std::string_view bitmapName) {
    return std::string(bitmapName) + " saved, but the PNG conversion failed";
}
inline std::string BitmapNotSavedText(std::string_view bitmapName) {
    return std::string(bitmapName) + " could not be saved";
}

// The warning shown when the bitmap cannot be written: the file and the reason.
inline std::string BitmapNotSavedMessage(std::string_view bitmapName, std::string_view reason) {
    return "The screenshot " + std::string(bitmapName) + " could not be saved:\n" +
           std::string(reason);
}

}  // namespace selvano
