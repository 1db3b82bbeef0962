// How screenshot files are named: by the day they were taken, never replacing one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace selvano {

struct CalendarDate {
    int year = 2000;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
};

// The date as eight digits, day month year: 22 March 2021 gives "22032021".
std::string DateDigits(CalendarDate date);

// imagePath + "sel2_" + DDMMYYYY + ".bmp". The prefix is used as written: it names a
// folder only when it ends in a separator.
std::string ScreenshotBitmapName(std::string_view imagePath, CalendarDate date);

// The day's bitmap name that no earlier screenshot uses, neither as bitmap nor as the
// PNG it was converted to: the plain name first, then "_2", "_3", ... before ".bmp".
std::string FreeScreenshotBitmapName(std::string_view imagePath, CalendarDate date,
                                     const std::function<bool(const std::string&)>& exists);

// The name of the PNG made from a bitmap: a final ".bmp" (in any case) becomes ".png",
// any other name gets ".png" appended. Folders are never touched.
std::string PngNameFor(std::string_view bitmapName);

}  // namespace selvano
