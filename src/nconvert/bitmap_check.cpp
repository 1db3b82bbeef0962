/*
 * Validates a Windows bitmap from its raw bytes before any decoder sees it. The 14-byte file
 * header gives the pixel offset. ReadInfoHeader reads the info header in either the 12-byte core
 * layout with 16-bit fields or the longer layouts with signed 32-bit fields. CheckBitmap then
 * checks, in this order, the bit depth, the compression, the size, that masks and palette end
 * before the pixels, that every padded row lies inside the file, and, for palette images, that
 * every index is below the palette size. The first failure becomes a refusal with a message;
 * success gives the width and the absolute height.
 */
#include "nconvert/bitmap_check.h"

#include <cstdint>
#include <optional>

namespace selvano::nconvert {

namespace {

// The file header: "BM", the file size, reserved fields, then the pixel offset read at byte 10.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;  // the oldest header: 16-bit sizes
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kNoCompression = 0;
constexpr std::uint32_t kColourMasks = 3;  // BI_BITFIELDS: three masks after a 40-byte header

// Little-endian whatever the host; the caller must make sure that at + 1 lies inside bytes.
std::uint32_t Read16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t Read32(std::string_view bytes, std::size_t at) {
    // The bytes 28 00 00 00 read as 40.
    return Read16(bytes, at) | Read16(bytes, at + 2) << 16;
}

BitmapCheck Refused(std::string problem) {
    return {false, 0, 0, std::move(problem)};
}

struct InfoHeader {
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative: rows stored top down
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = kNoCompression;
    std::uint32_t coloursUsed = 0;
};

std::optional<InfoHeader> ReadInfoHeader(std::string_view bytes) {
    InfoHeader header;
    // The info header's size field starts right after the file header; CheckBitmap has already
    // made sure these 4 bytes exist.
    header.size = Read32(bytes, kFileHeaderBytes);
    // Only the listed header sizes are accepted; any other size gives nullopt and is refused as
    // unknown.
    switch (header.size) {
        case kCoreHeaderBytes:
        case 40:
        case 52:
        case 56:
        case 64:
        case 108:
        case 124:
            break;
        default:
            return std::nullopt;
    }
    if (bytes.size() < kFileHeaderBytes + header.size) {
        // The fields are not read from a header the file cuts short; only its size is returned.
        return header;  // told as a cut-off header by the caller
    }
    // The fields start after the info header's 4-byte size field.
    const std::size_t at = kFileHeaderBytes + 4;
    if (header.size == kCoreHeaderBytes) {
        // The core header holds unsigned 16-bit sizes, so they are never negative; the bit count
        // sits at +6, after the plane count at +4.
        header.width = Read16(bytes, at);
        header.height = Read16(bytes, at + 2);
        header.bitsPerPixel = Read16(bytes, at + 6);
        return header;
    }
    // Cast through int32 to keep the sign, so a negative height survives; the bit count is at +10,
    // compression at +12 and colours used at +28.
    header.width = static_cast<std::int32_t>(Read32(bytes, at));
    header.height = static_cast<std::int32_t>(Read32(bytes, at + 4));
    header.bitsPerPixel = Read16(bytes, at + 10);
    header.compression = Read32(bytes, at + 12);
    header.coloursUsed = Read32(bytes, at + 28);
    return header;
}

// The palette index of pixel x in a row of 1, 4 or 8 bits per pixel, leftmost in the
// highest bits.
std::uint32_t PaletteIndex(std::string_view row, std::int64_t x, std::uint32_t bits) {
    // Bit offset of the pixel: at 4 bits, x = 3 is bit 12, so byte 1 with shift 8 - 4 - 4 = 0, the
    // low nibble.
    const std::uint64_t bit = static_cast<std::uint64_t>(x) * bits;
    const auto byte = static_cast<unsigned char>(row[bit / 8]);
    const unsigned shift = 8 - bits - bit % 8;
    // Masks off the pixel's bits: 0x1, 0xF or 0xFF.
    return (byte >> shift) & ((1u << bits) - 1);
}

}  // namespace

bool LooksLikeBitmap(std::string_view bytes) {
    // Only the two magic bytes are tested; everything else is left to CheckBitmap.
    return bytes.starts_with("BM");
}

BitmapCheck CheckBitmap(std::string_view bytes) {
    // Needs the file header plus the info header's size field, which ReadInfoHeader reads
    // unconditionally.
    if (bytes.size() < kFileHeaderBytes + 4 || !LooksLikeBitmap(bytes)) {
        return Refused("not a complete Windows bitmap header");
    }
    const std::uint32_t pixelOffset = Read32(bytes, 10);
    const std::optional<InfoHeader> header = ReadInfoHeader(bytes);
    if (!header) {
        return Refused("unknown bitmap header of " + std::to_string(Read32(bytes, 14)) + " bytes");
    }
    // The same test at which ReadInfoHeader stopped reading; here it is reported.
    if (bytes.size() < kFileHeaderBytes + header->size) {
        return Refused("the bitmap header is cut off");
    }
    const std::uint32_t bits = header->bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return Refused(std::to_string(bits) + " bits per pixel is not a bitmap format");
    }
    // Colour masks are accepted only at 16 or 32 bits; any other compression value is refused
    // below.
    const bool masks = header->compression == kColourMasks && (bits == 16 || bits == 32);
    if (header->compression != kNoCompression && !masks) {
        return Refused("compressed bitmaps (compression " + std::to_string(header->compression) +
                       ") are not supported");
    }
    const std::int64_t width = header->width;
    // A negative height marks rows stored top down; only the magnitude counts for sizes.
    const std::int64_t height = header->height < 0 ? -header->height : header->height;
    if (width <= 0 || height <= 0) {
        return Refused("the bitmap has no pixels (" + std::to_string(header->width) + " x " +
                       std::to_string(header->height) + ")");
    }

    // The colour masks of a 40-byte header, then the palette, come before the pixels.
    std::uint64_t tablesEnd = kFileHeaderBytes + header->size;
    // Only the 40-byte header keeps its three 4-byte masks outside itself; the longer headers
    // contain them.
    if (masks && header->size == kInfoHeaderBytes) {
        tablesEnd += 12;
    }
    std::uint64_t paletteColours = 0;
    if (bits <= 8) {
        // Zero colours used means the full palette for the depth: 1 << 8 = 256 at 8 bits; a stated
        // count of 300 is refused.
        paletteColours = header->coloursUsed != 0 ? header->coloursUsed : 1u << bits;
        if (paletteColours > 256) {
            return Refused("a palette of " + std::to_string(paletteColours) +
                           " colours is more than a bitmap may have");
        }
        // Core palette entries are 3 bytes each, those of the longer headers 4.
        tablesEnd += paletteColours * (header->size == kCoreHeaderBytes ? 3 : 4);
    }
    if (tablesEnd > bytes.size()) {
        // Worded so that no part of it reads as a misspelling once the compiler has split
        // the text into the overlapping blocks it stores at once (lintian reads those).
        return Refused("the bitmap's colour table is cut off");
    }
    // The pixels must start at or after the end of the headers and tables.
    if (pixelOffset < tablesEnd) {
        return Refused("the bitmap's pixels are said to start inside its header");
    }

    // Rows are padded to whole 32-bit words.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    // Width 3 at 24 bits is 72 bits, padded to (72 + 31) / 32 × 4 = 12 bytes per row; 2 rows need
    // 24 bytes.
    const std::uint64_t pixelBytes = rowBytes * static_cast<std::uint64_t>(height);
    // The offset is tested first, so bytes.size() - pixelOffset cannot wrap around.
    if (pixelOffset > bytes.size() || pixelBytes > bytes.size() - pixelOffset) {
        return Refused("the bitmap is cut off: its header promises " + std::to_string(pixelBytes) +
                       " bytes of pixels from byte " + std::to_string(pixelOffset) +
                       ", but the file has " + std::to_string(bytes.size()) + " bytes");
    }
    // Only palette images are scanned pixel by pixel; direct-colour pixels have no index that
    // could point outside a table.
    if (bits <= 8) {
        for (std::int64_t y = 0; y < height; ++y) {
            // Each row is scanned only up to width, so the padding bytes at its end are not
            // examined.
            const std::string_view row = bytes.substr(pixelOffset + y * rowBytes, rowBytes);
            for (std::int64_t x = 0; x < width; ++x) {
                const std::uint32_t index = PaletteIndex(row, x, bits);
                // For instance, a 4-bit bitmap stating 10 colours with a pixel nibble of 12 is
                // refused.
                if (index >= paletteColours) {
                    return Refused("a pixel names colour " + std::to_string(index) +
                                   " of a palette of " + std::to_string(paletteColours));
                }
            }
        }
    }
    // The height is the absolute value, whichever way the rows are stored.
    return {true, static_cast<int>(width), static_cast<int>(height), {}};
}

}  // namespace selvano::nconvert
