// Hearing a sound card as it records: its bytes go to the receiver and to the input
// monitor, and every line the receiver decodes comes out with the wall-clock time its
// audio ended. No toolkit code: the window's worker feeds it what the sound card gives.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listen/input_monitor.h"
#include "listen/sound_samples.h"
#include "receiver/receiver.h"
#include "records/reception_time.h"

namespace selvano {

struct HeardLine {
    ReceivedLine line;
    double heard_seconds = 0;  // audio heard when the line came out
    ReceptionTime received;    // when its last key-up was recorded
};

class LiveHearing {
  public:
    // expected_header: the frame header heard on earlier passes, if any (see Receiver).
    LiveHearing(double sample_rate, SampleLayout layout, std::string_view expected_header = {});

    // Hears the bytes the sound card delivered, the last of them recorded at now.
    void Hear(std::span<const std::byte> bytes, ReceptionTime now);

    // The input has ended (it went away, the listening stops), the last of it recorded at
    // now: decodes what the receiver still holds back.
    void Finish(ReceptionTime now);

    // The lines decoded since the last call, in the order they were keyed.
    std::vector<HeardLine> TakeLines();

    // The mono samples the last Hear turned the bytes into.
    std::span<const float> LastSamples() const { return samples_; }

    double HeardSeconds() const { return static_cast<double>(heard_) / rate_; }
    double ToneHz() const { return receiver_.ToneHz(); }
    // The frame header once frames of this pass have taught or confirmed it; empty before.
    std::string LearnedHeader() const {
        return receiver_.HeaderLearned() ? receiver_.Header() : std::string();
    }
    InputMonitor& Monitor() { return monitor_; }
    // What the user should know of the samples heard (those not numbers, those clipped; see
    // SampleNotice), said once: the first call after such a sample gives it, the later
    // ones nothing, however many more come.
    std::string TakeSampleNotice();

  private:
    void TakeReceived(ReceptionTime now);

    double rate_;
    SampleLayout layout_;
    Receiver receiver_;
    InputMonitor monitor_;
    std::vector<std::byte> partial_;  // the start of a frame of samples cut by a delivery
    std::vector<float> samples_;
    std::size_t heard_ = 0;  // samples
    bool sample_notice_told_ = false;
    std::vector<HeardLine> lines_;
};

}  // namespace selvano
