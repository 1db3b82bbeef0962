// Two-line element sets: the mean orbital elements a satellite catalogue publishes, read
// from their fixed columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"

namespace selvano::orbit {

// The elements of one set, in the units of the text (degrees, revolutions a day).
struct TwoLineElements {
    std::string name;  // the title line above the set, when there is one
    long catalogNumber = 0;
    char classification = 'U';
    std::string internationalDesignator;
    int epochYear = 0;    // four digits
    double epochDay = 0;  // day of the year and its fraction, 1.0 at the year's first midnight
    double epochJulianDate = 0;
    double epochUnixSeconds = 0;  // the same instant in seconds since 1970, kept exact
    double meanMotionDot = 0;     // first derivative of the mean motion / 2, rev/day^2
    double meanMotionDdot = 0;    // second derivative / 6, rev/day^3
    double bstar = 0;             // drag term, 1/earth radii
    int elementNumber = 0;
    double inclinationDeg = 0;
    double raanDeg = 0;  // right ascension of the ascending node
    double eccentricity = 0;
    double argPerigeeDeg = 0;
    double meanAnomalyDeg = 0;
    double meanMotionRevPerDay = 0;
    long revolutionNumber = 0;
};

struct TleParseOptions {
    // Published test sets carry hand-edited lines whose checksums were not updated.
    bool checkChecksums = true;
};

// The set on these two lines (line ends and trailing spaces are allowed; text after
// column 69 is ignored). The error names the line, column and field that is wrong.
Expected<TwoLineElements, std::string> ParseTwoLineElements(std::string_view line1,
                                                            std::string_view line2,
                                                            TleParseOptions options = {});

// Every set in a text of two- or three-line sets (a title line before a set is its name);
// blank lines and lines starting with '#' are skipped. An error names the line number.
Expected<std::vector<TwoLineElements>, std::string> ParseTleText(std::string_view text,
                                                                 TleParseOptions options = {});

// The checksum digit of a line: its digits summed, each '-' counting one, modulo 10, over
// the first 68 columns.
int TleChecksum(std::string_view line);

}  // namespace selvano::orbit
