/*
 * Maps characters to Morse codes through a fixed table, then lays a code out as marks on a
 * dot-unit timeline for the keying search. MorseShapeOf builds on MorseCodeOf, so both accept the
 * same characters, lowercase letters included.
 */
#include "receiver/morse_code.h"

#include <utility>

namespace selvano {

namespace {

// Codes run to at most six elements ('?'), which matches the six marks a shape holds.
constexpr std::array<std::pair<char, std::string_view>, 39> kCodes{{
    {'A', ".-"},    {'B', "-..."},   {'C', "-.-."},  {'D', "-.."},   {'E', "."},     {'F', "..-."},
    {'G', "--."},   {'H', "...."},   {'I', ".."},    {'J', ".---"},  {'K', "-.-"},   {'L', ".-.."},
    {'M', "--"},    {'N', "-."},     {'O', "---"},   {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},
    {'S', "..."},   {'T', "-"},      {'U', "..-"},   {'V', "...-"},  {'W', ".--"},   {'X', "-..-"},
    {'Y', "-.--"},  {'Z', "--.."},   {'0', "-----"}, {'1', ".----"}, {'2', "..---"}, {'3', "...--"},
    {'4', "....-"}, {'5', "....."},  {'6', "-...."}, {'7', "--..."}, {'8', "---.."}, {'9', "----."},
    {'/', "-..-."}, {'?', "..--.."}, {'=', "-...-"},
}};

}  // namespace

std::optional<std::string_view> MorseCodeOf(char c) {
    if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
    }
    for (const auto& [character, code] : kCodes) {
        if (character == c) {
            return code;
        }
    }
    return std::nullopt;
}

MorseShape MorseShapeOf(char c) {
    MorseShape shape;
    const auto code = MorseCodeOf(c);
    if (!code) {
        return shape;
    }
    shape.character = c;
    shape.code = *code;
    float at = 0;
    // Each element starts one unit after the previous one ends; e.g. C, "-.-.", gives marks 0-3,
    // 4-5, 6-9, 10-11 and length 11.
    for (char element : *code) {
        const float length = element == '-' ? 3.0F : 1.0F;
        shape.marks[static_cast<std::size_t>(shape.mark_count++)] = {at, at + length};
        at += length + 1;
    }
    shape.length = at - 1;
    return shape;
}

}  // namespace selvano
