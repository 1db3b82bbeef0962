// Feeds arbitrary bytes to the decoder: as a whole beacon text, as hexadecimal text, and as
// a frame line. Besides the sanitizers' checks it asserts what must hold for any input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "decoder/decode_text.h"
#include "decoder/frame_line.h"
#include "decoder/hex_to_long.h"
#include "decoder/value_text.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::int32_t number = selvano::HexToLong(text);
    Require(selvano::HexToLong(text) == number);

    // The store is large; keep it off the stack, and decode twice to exercise old frames.
    auto state = std::make_unique<selvano::TelemetryState>();
    for (int pass = 0; pass < 2; ++pass) {
        const selvano::DecodeSummary summary = selvano::DecodeText(text, *state);
        Require(state->FrameCount >= 0 &&
                state->FrameCount <= selvano::DecodedFrameStore::kCapacity);
        Require(state->FrameCount ==
                std::min(summary.frameLinesFound, selvano::DecodedFrameStore::kCapacity));
        Require(std::isfinite(state->ThermistorOhms));
        for (int n = 1; n <= state->FrameCount; ++n) {
            const selvano::FrameRecord& record = *state->Frames.Find(n);
            for (int channel = 0; channel < selvano::kChannelCount; ++channel) {
                const double value = record.Value[static_cast<std::size_t>(channel)];
                Require(std::isfinite(value));
                selvano::ChannelText(channel, value, ".");
            }
        }
    }

    // Any 25 bytes as a frame line, whatever they hold.
    if (size >= 25) {
        selvano::FrameRecord record;
        double ohms = 0.0;
        selvano::DecodeFrameLine(text.substr(0, 25), record, ohms);
        Require(std::isfinite(ohms));
    }
    return 0;
}
