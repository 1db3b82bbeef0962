// Checking a Windows bitmap before it is decoded: every pixel its header promises must be
// in the file, and every palette index must name a colour of the palette. A picture that
// fails is refused, not converted into whatever memory a decoder leaves behind.
#pragma once

#include <string>
#include <string_view>

namespace selvano::nconvert {

struct BitmapCheck {
    bool sound = false;
    int width = 0;
    int height = 0;       // rows, whichever way they are stored
    std::string problem;  // what is wrong, in words for the operator, when not sound
};

// True for bytes that begin like a Windows bitmap ("BM"); other pictures are not checked.
bool LooksLikeBitmap(std::string_view bytes);

// Checks an uncompressed bitmap (1, 4, 8, 16, 24 or 32 bits per pixel, colour masks
// allowed) with any of the usual headers. Run-length and other compressed bitmaps are
// refused.
BitmapCheck CheckBitmap(std::string_view bytes);

}  // namespace selvano::nconvert
