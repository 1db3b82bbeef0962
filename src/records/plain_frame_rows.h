#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/frame_format.h"
#include "records/frame_writer.h"
#include "records/plain_row_head.h"

namespace selvano {

// Writes the rows of plain frame lines, the lines of nearly every log, from tables: each
// channel of such a line except the time depends on one or two characters, so the text of
// its cell for every reading is written once, by the writer itself, when the tables are
// made. A row is then the head, copied cells, the time and a tail chosen by the suspect
// fields, and reads exactly as the writer's own Write of the decoded frame.
class PlainFrameRows {
  public:
    explicit PlainFrameRows(FrameWriter& writer);

    // A line that is its own frame line and needs no escaping in any format: 25
    // characters, each an upper-case letter or a digit. Other lines take the decoder.
    static bool Takes(std::string_view line);

    // Writes the row of frame `frame`, the plain line `raw` at line `line` of `file`, and
    // carries the thermistor resistance as the decoder does. raw must be a line Takes takes.
    void Append(std::string& out, std::string_view file, std::uint64_t line, std::uint64_t frame,
                std::string_view raw, double& thermistorOhms);

  private:
    // A cell's text in one cache line, copied whole (a few moves) however long the text.
    struct alignas(64) Cell {
        static constexpr std::size_t kCopied = 64;
        std::array<char, kCopied - 1> text{};
        std::uint8_t length = 0;
        Cell() = default;
        explicit Cell(std::string_view from);
        // Writes the text at p, which has room for kCopied bytes; returns the text's end.
        char* Put(char* p) const {
            std::memcpy(p, this, kCopied);
            return p + length;
        }
    };
    static_assert(sizeof(Cell) == Cell::kCopied);

    // The cells of one short field, by reading (a hexadecimal field's value, a decimal
    // field's character) and by whether the field is suspect.
    struct FieldCells {
        const FrameField* field;
        std::array<std::array<Cell, 256>, 2> text;
    };
    // The cell of the time, a whole number in 32 bits, around its digits: by the length of
    // its text (sign included) and whether it is suspect. Made from the writer's cell of a
    // number of each length, so a writer that wrote whole numbers otherwise than as their
    // digits would find none, and the writer then writes every time cell itself.
    struct NumberCell {
        Cell before;
        Cell after;
        bool known = false;
    };
    static constexpr std::size_t kLongestWhole = 11;  // -2147483648

    // The temperature cells for a reading of FF, which reuses the carried resistance.
    struct CarriedTemperature {
        std::uint32_t key = 0;
        double ohms = 0.0;
        bool known = false;
        std::array<Cell, 2> text;
    };

    // A tail's place in tailText_.
    struct Tail {
        std::size_t at = 0;
        std::size_t length = 0;
    };

    // Writes the time cell of the reading at p; returns the end.
    char* PutTime(char* p, std::uint32_t key, bool suspect);
    // The temperature cell of a reading that gives no resistance of its own.
    const Cell& TemperatureFromCarried(std::uint32_t key, double ohms, bool suspect);

    FrameWriter& writer_;
    PlainRowHead head_;
    std::vector<FieldCells> cells_;
    std::array<std::array<NumberCell, kLongestWhole + 1>, 2> timeCells_;
    const FrameField* timeField_ = nullptr;
    std::array<Tail, 1u << kChannelCount> tails_;  // by suspect mask
    std::string tailText_;  // the tails one after another, then Cell::kCopied bytes to spare
    std::array<double, 256> ohmsAfter_{};  // the resistance each temperature reading carries on
    std::array<bool, 256> setsOhms_{};
    CarriedTemperature carried_;
    std::size_t bodyRoom_ = 0;  // room for the longest row without its head
    std::string row_;           // where a row is put together
};

}  // namespace selvano
