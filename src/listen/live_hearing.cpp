/*
 * Turns each delivery of sound-card bytes into mono samples and feeds them to both the receiver
 * and the input monitor. A frame cut between two deliveries is carried over to the next one. After
 * each Hear or Finish, the lines the receiver has completed are collected with a wall-clock stamp,
 * worked back from how much audio has been heard. They wait in lines_ until TakeLines hands them
 * over and empties the list. The count of samples heard is the clock that both HeardSeconds and
 * the stamping go by.
 */
#include "listen/live_hearing.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "listen/recording_hearing.h"

namespace selvano {

LiveHearing::LiveHearing(double sample_rate, SampleLayout layout, std::string_view expected_header)
    : rate_(sample_rate),
      layout_(layout),
      receiver_(sample_rate, Latency::Live, expected_header),
      monitor_(sample_rate) {}

void LiveHearing::Hear(std::span<const std::byte> bytes, ReceptionTime now) {
    // Cleared first so that LastSamples gives only this delivery's samples, even when the method
    // returns early below.
    samples_.clear();
    if (!partial_.empty()) {
        // The bytes still needed to complete the carried frame; for stereo Int16 (4-byte frames)
        // with 1 byte carried, 3 are missing.
        const std::size_t missing = layout_.FrameBytes() - partial_.size();
        const std::size_t taken = std::min(missing, bytes.size());
        partial_.insert(partial_.end(), bytes.begin(),
                        bytes.begin() + static_cast<std::ptrdiff_t>(taken));
        bytes = bytes.subspan(taken);
        // Still short: the whole delivery was smaller than the gap, so nothing is pushed and the
        // partial frame keeps growing.
        if (partial_.size() < layout_.FrameBytes()) {
            return;
        }
        // The completed frame gives the first sample of this delivery, ahead of those from the
        // rest of the bytes, so time order is kept.
        AppendMono(partial_, layout_, samples_);
        partial_.clear();
    }
    const std::size_t used = AppendMono(bytes, layout_, samples_);
    // What remains below a whole frame is kept; 10 bytes with 4-byte frames uses 8 and carries 2.
    partial_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(used), bytes.end());

    receiver_.Push(samples_);
    monitor_.Push(samples_);
    heard_ += samples_.size();
    TakeReceived(now);
}

void LiveHearing::Finish(ReceptionTime now) {
    samples_.clear();
    receiver_.Finish();
    TakeReceived(now);
}

void LiveHearing::TakeReceived(ReceptionTime now) {
    const double heard_seconds = HeardSeconds();
    for (ReceivedLine& line : receiver_.TakeLines()) {
        // How long before the end of the audio heard so far the line's last key-up lay; with 12.5
        // s heard and a line ending at 11.2 s, it was 1300 ms before now.
        const auto since_end =
            std::chrono::milliseconds(std::llround((heard_seconds - line.end_seconds) * 1000));
        lines_.push_back({std::move(line), heard_seconds, now - since_end});
    }
}

std::string LiveHearing::TakeSampleNotice() {
    if (sample_notice_told_) {
        return {};
    }
    std::string notice = SampleNotice(receiver_);
    // Marked told only when there was something to say, so an empty notice leaves later calls free
    // to report the first bad sample.
    sample_notice_told_ = !notice.empty();
    return notice;
}

std::vector<HeardLine> LiveHearing::TakeLines() {
    // Hands over the collected lines and leaves lines_ empty for the next batch.
    return std::exchange(lines_, {});
}

}  // namespace selvano
