/*
 * Tests reading of two-line orbital element sets: first one pair of lines into typed fields, then
 * whole texts of titled or untitled sets. The pair at the top is a valid set that every test
 * starts from. Edited changes one field and rewrites the checksum, so each edited case fails only
 * on the field it changes. Error tests search the message for a phrase rather than matching it
 * exactly, so wording around that phrase may change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "orbit/two_line_elements.h"

namespace selvano::orbit {
namespace {

// Both lines are 69 characters with a correct checksum digit in column 69, and both carry
// catalogue number 25544.
const std::string kLine1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
const std::string kLine2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";

// Replaces the text at column (counted from 1) and writes the checksum the line then needs.
std::string Edited(std::string line, std::size_t column, const std::string& text) {
    // The column is counted from 1, so column 19 is index 18; replace overwrites text.size()
    // characters in place, and the line stays 69 long.
    line.replace(column - 1, text.size(), text);
    // Index 68 is column 69, the checksum; it is written after the edit so the sum covers the
    // changed text.
    line[68] = static_cast<char>('0' + TleChecksum(line));
    return line;
}

TEST(TwoLineElements, ReadsEveryFieldInItsUnits) {
    // The trailing CRLF and spaces check that line endings and padding past column 69 are
    // tolerated.
    const auto set = ParseTwoLineElements(kLine1 + "\r\n", kLine2 + "  ");
    ASSERT_TRUE(set) << set.error();
    EXPECT_EQ(set->catalogNumber, 25544);
    EXPECT_EQ(set->classification, 'U');
    EXPECT_EQ(set->internationalDesignator, "98067A");
    EXPECT_EQ(set->epochYear, 2008);
    EXPECT_DOUBLE_EQ(set->epochDay, 264.51782528);
    // 2008-01-01 0h is Julian date 2454466.5; day 264.5178... is 263.5178... days later.
    EXPECT_NEAR(set->epochJulianDate, 2454730.01782528, 1e-8);
    EXPECT_DOUBLE_EQ(set->meanMotionDot, -0.00002182);
    EXPECT_DOUBLE_EQ(set->meanMotionDdot, 0.0);
    // "-11606-4" has an implied decimal point before its digits and an exponent of -4: -0.11606 ×
    // 10^-4.
    EXPECT_DOUBLE_EQ(set->bstar, -0.11606e-4);
    EXPECT_EQ(set->elementNumber, 292);
    EXPECT_DOUBLE_EQ(set->inclinationDeg, 51.6416);
    EXPECT_DOUBLE_EQ(set->raanDeg, 247.4627);
    EXPECT_DOUBLE_EQ(set->eccentricity, 0.0006703);
    EXPECT_DOUBLE_EQ(set->argPerigeeDeg, 130.5360);
    EXPECT_DOUBLE_EQ(set->meanAnomalyDeg, 325.0288);
    EXPECT_DOUBLE_EQ(set->meanMotionRevPerDay, 15.72125391);
    EXPECT_EQ(set->revolutionNumber, 56353);
}

// Columns 19-20 hold a two-digit epoch year: 57 to 99 map to 1957-1999, and 00 to 56 map to
// 2000-2056.
TEST(TwoLineElements, YearsBefore57AreThisCentury) {
    const auto old = ParseTwoLineElements(Edited(kLine1, 19, "57"), kLine2);
    const auto recent = ParseTwoLineElements(Edited(kLine1, 19, "56"), kLine2);
    ASSERT_TRUE(old && recent);
    EXPECT_EQ(old->epochYear, 1957);
    EXPECT_EQ(recent->epochYear, 2056);
}

TEST(TwoLineElements, ReadsCatalogueNumbersThatStartWithALetter) {
    // A0000 is 100000; the letters skip I and O, so J is 18 and P is 23.
    for (const auto& [text, number] :
         {std::pair{"A0000", 100000L}, std::pair{"J1234", 181234L}, std::pair{"P0001", 230001L}}) {
        // Both lines get the same number, or the set would fail as two different satellites.
        const auto set = ParseTwoLineElements(Edited(kLine1, 3, text), Edited(kLine2, 3, text));
        ASSERT_TRUE(set) << set.error();
        EXPECT_EQ(set->catalogNumber, number);
    }
}

struct BadSet {
    const char* what;
    std::string line1;
    std::string line2;
    const char* words;  // part of the error message
};

TEST(TwoLineElements, TellsWhatIsWrongInWords) {
    std::string wrongSum = kLine1;
    // The true checksum is 7, so 8 makes only the checksum wrong.
    wrongSum[68] = '8';
    const BadSet cases[] = {
        {"checksum", wrongSum, kLine2, "checksum is 8 but the line adds up to 7"},
        {"short line", kLine1.substr(0, 60), kLine2, "has 60 characters; it needs 69"},
        {"swapped lines", kLine2, kLine1, "line 1 of the element set must start with '1 '"},
        {"not a number", kLine1, Edited(kLine2, 9, " 51.6x16"), "columns 9-16 (inclination)"},
        {"nan", kLine1, Edited(kLine2, 53, "nan        "), "columns 53-63 (mean motion)"},
        {"infinity", kLine1, Edited(kLine2, 9, "     inf"), "inclination"},
        {"negative eccentricity", kLine1, Edited(kLine2, 27, "-006703"), "eccentricity"},
        {"exponent", kLine1, Edited(kLine2, 53, "1.5e1      "), "mean motion"},
        {"bad drag", Edited(kLine1, 54, "-1160x-4"), kLine2, "(drag term)"},
        {"zero mean motion", kLine1, Edited(kLine2, 53, " 0.00000000"), "more than 0"},
        {"inclination", kLine1, Edited(kLine2, 9, "181.0000"), "0 to 180 degrees"},
        {"anomaly", kLine1, Edited(kLine2, 44, "361.0000"), "0 to 360 degrees"},
        {"epoch day", Edited(kLine1, 21, "000.00000000"), kLine2, "not a day of a year"},
        {"two satellites", kLine1, Edited(kLine2, 3, "25545"), "different satellites"},
    };
    // SCOPED_TRACE labels any failure with the case's name.
    for (const BadSet& c : cases) {
        SCOPED_TRACE(c.what);
        const auto set = ParseTwoLineElements(c.line1, c.line2);
        ASSERT_FALSE(set);
        // The full message is printed on failure, so a changed wording shows what it became.
        EXPECT_NE(set.error().find(c.words), std::string::npos) << set.error();
    }
}

TEST(TwoLineElements, ChecksumsCanBeLeftUncheckedForHandEditedTestSets) {
    std::string wrongSum = kLine1;
    wrongSum[68] = '8';
    // With checking off, the wrong digit 8 is accepted and the fields are still parsed.
    EXPECT_TRUE(ParseTwoLineElements(wrongSum, kLine2, {.checkChecksums = false}));
}

TEST(TleText, ReadsTitledAndUntitledSetsSkippingBlankLinesAndComments) {
    // A '#' comment line, a title line, CRLF endings, a blank line and an untitled set all in one
    // text.
    const std::string text = "# station file\nISS (ZARYA)\r\n" + kLine1 + "\r\n" + kLine2 +
                             "\r\n\n" + kLine1 + "\n" + kLine2;
    const auto sets = ParseTleText(text);
    ASSERT_TRUE(sets) << sets.error();
    ASSERT_EQ(sets->size(), 2u);
    EXPECT_EQ((*sets)[0].name, "ISS (ZARYA)");
    // A set with no title line before it gets an empty name.
    EXPECT_EQ((*sets)[1].name, "");
}

TEST(TleText, NamesTheLineOfAProblem) {
    const struct {
        std::string text;
        const char* words;
    } cases[] = {
        {"", "no two-line element set found"},
        {"just a name\n", "no two-line element set found"},
        {"NAME\n" + kLine1 + "\n", "line 2: the text ends after line 1"},
        {kLine1 + "\nNAME\n" + kLine2, "line 2: a line starting with '2 '"},
        {kLine2 + "\n", "line 1: line 2 of a set without its line 1"},
        {"\n" + kLine1.substr(0, 68) + "9\n" + kLine2,
         "the set on lines 2-3: line 1: the checksum"},
    };
    for (const auto& c : cases) {
        const auto sets = ParseTleText(c.text);
        ASSERT_FALSE(sets) << c.text;
        EXPECT_NE(sets.error().find(c.words), std::string::npos) << sets.error();
    }
}

}  // namespace
}  // namespace selvano::orbit
