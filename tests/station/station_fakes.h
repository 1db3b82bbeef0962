// A simulated clock and sound input: the listening runs through a day in seconds, hearing
// what a test chose to play.
#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "station/sound_source.h"
#include "station/station_clock.h"

namespace selvano::testing_support {

class FakeClock final : public StationClock {
  public:
    explicit FakeClock(ReceptionTime start) : now_(start) {}
    ReceptionTime Now() override { return now_; }
    void WaitUntil(ReceptionTime time, const std::function<bool()>& stop) override {
        if (!(stop && stop()) && time > now_) {
            now_ = time;
        }
    }
    void Advance(std::chrono::milliseconds by) { now_ += by; }

  private:
    ReceptionTime now_;
};

// Plays its audio from the moment it is opened (then silence), a block a read, and moves
// the clock on by the block's length. Between goneFrom and goneUntil it is not there.
class FakeSource final : public SoundSource {
  public:
    static constexpr double kRate = 8000;
    static constexpr std::size_t kBlock = 4000;  // half a second

    FakeSource(FakeClock& clock, std::vector<float> audio)
        : clock_(clock), audio_(std::move(audio)) {}

    struct Opening {
        ReceptionTime opened;
        std::optional<ReceptionTime> closed;
    };
    std::vector<Opening> openings;
    std::vector<ReceptionTime> reads;  // the clock at the start of each read
    int openTries = 0;
    std::optional<ReceptionTime> goneFrom;
    std::optional<ReceptionTime> goneUntil;

    std::string Name() const override { return "fake input"; }

    Expected<SoundFormat, std::string> Open() override {
        ++openTries;
        if (Gone()) {
            return Unexpected<std::string>("it is unplugged");
        }
        openings.push_back({clock_.Now(), std::nullopt});
        played_ = 0;
        return SoundFormat{kRate, SampleLayout{SampleKind::Float, 1}};
    }

    Expected<void, std::string> Read(std::vector<std::byte>& bytes) override {
        reads.push_back(clock_.Now());
        if (Gone()) {
            openings.back().closed = clock_.Now();
            return Unexpected<std::string>("it was unplugged");
        }
        std::vector<float> block(kBlock, 0.0F);
        for (std::size_t i = 0; i < kBlock && played_ < audio_.size(); ++i) {
            block[i] = audio_[played_++];
        }
        const auto* begin = reinterpret_cast<const std::byte*>(block.data());
        bytes.insert(bytes.end(), begin, begin + block.size() * sizeof(float));
        clock_.Advance(std::chrono::milliseconds(500));
        return {};
    }

    void Close() override { openings.back().closed = clock_.Now(); }

  private:
    bool Gone() const {
        return goneFrom && clock_.Now() >= *goneFrom && (!goneUntil || clock_.Now() < *goneUntil);
    }

    FakeClock& clock_;
    std::vector<float> audio_;
    std::size_t played_ = 0;
};

}  // namespace selvano::testing_support
