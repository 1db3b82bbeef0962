// A beacon log with the clutter and damage that real logs hold, for checking that every way
// of decoding it gives the same rows: frame lines in upper and lower case, with spaces,
// CR LF and LF line ends, thermistor readings of FF (the carried resistance) and 00 (none),
// letters and markers in every kind of field, lines one character short or long, commas,
// quotes, non-ASCII characters, lone CRs, long lines, and over 300 frames.
#pragma once

#include <cstdint>
#include <string>

namespace selvano::testing_support {

inline std::string MixedLog(int frames = 420) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto hex = [](std::uint32_t value, int digits) {
        std::string text(static_cast<std::size_t>(digits), '0');
        for (int i = digits - 1; i >= 0; --i, value >>= 4) {
            text[static_cast<std::size_t>(i)] = kHex[value & 0xF];
        }
        return text;
    };
    std::string log;
    for (int i = 0; i < frames; ++i) {
        const auto n = static_cast<std::uint32_t>(i) * 2654435761u;  // spread the values
        std::string line = "SEL0" + std::string(1, "12"[i % 2]) + hex(n >> 24, 2) +
                           hex(n >> 16, 2) + hex(n >> 8, 2) + hex(n, 8) + hex(n >> 4, 1) +
                           hex(n >> 12, 1) + hex(n >> 20, 2) + "F0";
        std::string end = i % 3 == 0 ? "\r\n" : "\n";
        switch (i % 23) {
            case 1:
                line.replace(9, 2, "FF");
                break;
            case 2:
                line.replace(9, 2, "00");
                break;
            case 3:
                line.replace(9, 2, "FF");
                break;  // after 00: no resistance to reuse
            case 4:
                line[static_cast<std::size_t>(3 + i % 22)] = "TNOAMEGX"[i % 8];
                break;
            case 5:
                line.replace(static_cast<std::size_t>(5 + 2 * (i % 3)), 2, "0X");
                break;
            case 6:
                for (char& c : line) {
                    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
                }
                break;
            case 7:
                line.insert(5, " ").insert(12, "  ").push_back(' ');
                break;
            case 8:
                line.pop_back();
                break;
            case 9:
                line += "0";
                break;
            case 10:
                line[8] = ',';
                break;
            case 11:
                line[7] = '"';
                break;
            case 12:
                line.replace(10, 1, "\xC3\xA9");
                break;
            case 13:
                line[12] = '\r';
                break;
            case 14:
                end = "\r\r\n";
                break;
            case 15:
                log += "SELVANO-II pass, copied by QQ0QQ\n\n";
                break;
            case 16:
                log += std::string(3000 + static_cast<std::size_t>(i), 'x') + "\n";
                break;
            case 17:
                line.replace(11, 8, i % 2 ? "FFFFFFFF" : "80000000");
                break;
            case 18:
                line.replace(9, 2, "9T");
                break;
            case 19:
                line.replace(9, 2, "FF");
                break;  // reuses the resistance of 9T
            default:
                break;
        }
        log += line + end;
    }
    return log + "SEL01C9868C0001E25E0031F0\r";  // a last line without LF keeps its CR
}

}  // namespace selvano::testing_support
