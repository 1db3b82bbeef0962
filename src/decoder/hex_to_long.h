#pragma once

#include <cstdint>
#include <string_view>

namespace selvano {

// Reads hexadecimal text, optionally marked "0X" or "&H" (either case), as a 32-bit
// two's-complement number. Reading stops at the first character that is not a
// hexadecimal digit; up to eight significant digits are read (FFFFFFFF is -1), more
// give 0, and so does text without digits. Never fails.
std::int32_t HexToLong(std::string_view text);

}  // namespace selvano
