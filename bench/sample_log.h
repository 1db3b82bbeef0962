#pragma once

#include <cstddef>
#include <string>

namespace selvano::bench {

// A beacon log of at least `bytes` bytes as a CW decoder writes it during many passes:
// frame lines with changing values, a header per pass, blank lines, a few copy errors.
inline std::string SampleLog(std::size_t bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string log;
    log.reserve(bytes + 64);
    unsigned long frame = 0;
    while (log.size() < bytes) {
        if (frame % 40 == 0) {
            log += "SELVANO-II pass, copied by QQ0QQ\n\n";
        }
        std::string line = "SEL01C98A880001E2D600031F";
        line[9] = kHex[(frame >> 4) & 0xF];
        line[10] = kHex[frame & 0xF];
        for (int digit = 0; digit < 8; ++digit) {
            line[static_cast<std::size_t>(18 - digit)] = kHex[(frame >> (4 * digit)) & 0xF];
        }
        if (frame % 97 == 0) {
            line[7] = 'T';  // a dash heard where a digit was sent
        }
        log += line;
        log += '\n';
        ++frame;
    }
    return log;
}

}  // namespace selvano::bench
