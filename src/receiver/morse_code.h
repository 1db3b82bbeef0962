// The Morse code: characters, their dots and dashes, and their timing in dot units.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace selvano {

// One keyed element: key down from `start` to `end`, in dot units from the character's
// first key-down.
struct MorseMark {
    float start;
    float end;
};

// A character's keying: up to six marks, each separated by one unit of key-up.
struct MorseShape {
    char character = 0;
    std::string_view code;  // dots and dashes, e.g. "-.-." for C
    std::array<MorseMark, 6> marks{};
    int mark_count = 0;
    float length = 0;  // units from the first key-down to the last key-up
};

// Standard timing: dot 1, dash 3, gap inside a character 1, between characters 3,
// between words 7 units.
inline constexpr float kCharacterGapUnits = 3;
inline constexpr float kWordGapUnits = 7;

// The code of a character (letters, digits, '/', '?', '='), or nothing.
std::optional<std::string_view> MorseCodeOf(char c);

// The shape of a character that has a code; an empty shape (mark_count 0) otherwise.
MorseShape MorseShapeOf(char c);

// Letters, digits and '/', the characters decoded outside frame lines.
inline constexpr std::string_view kFreeTextAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/";

}  // namespace selvano
