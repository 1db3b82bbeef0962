/*
 * Tests the naming and text helpers used when a screenshot is saved as a bitmap and then
 * converted: the date digits, bitmap names under a prefix, choosing a free name through an
 * existence check, swapping the extension for png, the status texts and the converter's argument
 * list. The parameterised suites define PrintTo so that each case is labelled by its description
 * or bitmap name rather than by its raw fields.
 */
#include "export/screenshot_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "export/converter_command.h"
#include "export/export_texts.h"

namespace selvano {
namespace {

// The date digits 22032021 come from this date and appear in every expected name below.
constexpr CalendarDate k22March2021{2021, 3, 22};

TEST(DateDigits, AreDayMonthYearWithLeadingZeros) {
    EXPECT_EQ(DateDigits(k22March2021), "22032021");
    EXPECT_EQ(DateDigits({2009, 1, 5}), "05012009");
    EXPECT_EQ(DateDigits({2000, 12, 31}), "31122000");
}

// The prefix is joined exactly as given and no separator is added, so without a trailing backslash
// the file name runs into the folder name.
TEST(ScreenshotBitmapName, AppendsToThePrefixAsWritten) {
    EXPECT_EQ(ScreenshotBitmapName("C:\\SHOTS\\", k22March2021), "C:\\SHOTS\\sel2_22032021.bmp");
    EXPECT_EQ(ScreenshotBitmapName("C:\\SHOTS", k22March2021), "C:\\SHOTSsel2_22032021.bmp");
    EXPECT_EQ(ScreenshotBitmapName("", k22March2021), "sel2_22032021.bmp");
}

struct TakenCase {
    const char* what;
    std::set<std::string> taken;
    std::string expected;
};

void PrintTo(const TakenCase& c, std::ostream* os) {
    *os << c.what;
}

class FreeScreenshotName : public testing::TestWithParam<TakenCase> {};

TEST_P(FreeScreenshotName, NeverNamesAnEarlierScreenshot) {
    const TakenCase& c = GetParam();
    // The existence check consults only the case's set of taken names.
    const auto exists = [&](const std::string& name) { return c.taken.contains(name); };
    EXPECT_EQ(FreeScreenshotBitmapName("/shots/", k22March2021, exists), c.expected);
}

// A png with the same stem also counts as taken, and suffixes start at _2. A taken later suffix,
// or another day's name, does not push the first name along.
INSTANTIATE_TEST_SUITE_P(
    Suffixes, FreeScreenshotName,
    testing::Values(
        TakenCase{"first of the day", {}, "/shots/sel2_22032021.bmp"},
        TakenCase{"bitmap taken", {"/shots/sel2_22032021.bmp"}, "/shots/sel2_22032021_2.bmp"},
        TakenCase{"converted to png", {"/shots/sel2_22032021.png"}, "/shots/sel2_22032021_2.bmp"},
        TakenCase{"second converted too",
                  {"/shots/sel2_22032021.png", "/shots/sel2_22032021_2.png"},
                  "/shots/sel2_22032021_3.bmp"},
        TakenCase{
            "only a later one taken", {"/shots/sel2_22032021_2.bmp"}, "/shots/sel2_22032021.bmp"},
        TakenCase{"another day taken", {"/shots/sel2_21032021.bmp"}, "/shots/sel2_22032021.bmp"}));

struct PngCase {
    const char* bitmap;
    const char* png;
};

void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.bitmap;
}

class PngName : public testing::TestWithParam<PngCase> {};

TEST_P(PngName, ReplacesOnlyTheExtension) {
    EXPECT_EQ(PngNameFor(GetParam().bitmap), GetParam().png);
}

// A final .bmp in either case is replaced. A bmp anywhere else in the path, or without its dot, is
// kept, and a name with no such ending gets .png appended.
INSTANTIATE_TEST_SUITE_P(
    Names, PngName,
    testing::Values(PngCase{"C:\\SHOTS\\sel2_22032021.bmp", "C:\\SHOTS\\sel2_22032021.png"},
                    PngCase{"C:\\bmp\\sel2_22032021.bmp", "C:\\bmp\\sel2_22032021.png"},
                    PngCase{"/home/op/bmp/sel2_22032021_2.bmp", "/home/op/bmp/sel2_22032021_2.png"},
                    PngCase{"/srv/bmpbmp.bmp", "/srv/bmpbmp.png"},
                    PngCase{"/srv/shot.BMP", "/srv/shot.png"},
                    PngCase{"/srv/a.bmp.bmp", "/srv/a.bmp.png"},
                    PngCase{"/srv/bmp", "/srv/bmp.png"}, PngCase{"notes.txt", "notes.txt.png"}));

TEST(StatusTexts, TellTheBitmapThenThePng) {
    const std::string bitmap = ScreenshotBitmapName("C:\\SHOTS\\", k22March2021);
    EXPECT_EQ(BitmapSavedText(bitmap), "C:\\SHOTS\\sel2_22032021.bmp saved");
    EXPECT_EQ(PngConvertedText(PngNameFor(bitmap)),
              "C:\\SHOTS\\sel2_22032021.png converted and saved");
    EXPECT_EQ(PngConversionFailedText(bitmap),
              "C:\\SHOTS\\sel2_22032021.bmp saved, but the PNG conversion failed");
    EXPECT_EQ(BitmapNotSavedText(bitmap), "C:\\SHOTS\\sel2_22032021.bmp could not be saved");
}

TEST(ConverterArguments, CarryThePathAsOneArgument) {
    // Spaces, quotes, a semicolon and $(x) must reach the converter unchanged, as one last
    // argument after the fixed options.
    const std::string path = "/home/op/my shots; \"a\" 'b' $(x)/sel2_22032021.bmp";
    const std::vector<std::string> expected = {"-out",   "png", "-colors", "256",
                                               "-quiet", "-D",  path};
    EXPECT_EQ(ConverterArguments(path), expected);
}

}  // namespace
}  // namespace selvano
