// Hearing a whole recording with the receiver, block by block.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "receiver/receiver.h"
#include "records/reception_time.h"

namespace selvano {

class RecordingReader;

struct HearingControl {
    // Asked between blocks; true stops the hearing there.
    std::function<bool()> cancelled;
    // The share of the recording read so far (0..1), after every block.
    std::function<void(double share)> progress;
};

enum class HearingEnd {
    Complete,   // every sample was heard and every line handed out
    Cancelled,  // stopped on request; the lines still held back are dropped
    Failed,     // the recording is truncated or damaged: the lines heard before are handed out
};

struct HearingResult {
    HearingEnd end = HearingEnd::Complete;
    std::string error;  // for Failed: names the file and what is wrong with it
    // What the user should know of audio heard all the same, naming the file (samples that
    // were not numbers, or clipped; a header that said no audio); empty for most.
    std::string notice;
};

// When a line of a recording that started at start was received: when its last key-up was
// recorded, the moment a line heard live is stamped with too. Every source dates its lines
// (and the frames shared from them) by this one rule.
ReceptionTime ReceivedAt(ReceptionTime start, const ReceivedLine& line);

// What the user should know of the samples the receiver heard: those that were not numbers
// (heard as silence) and those clipped; empty when every sample was sound.
std::string SampleNotice(const Receiver& receiver);

// Reads the recording to its end into a receiver and hands each batch of decoded lines to
// take, in the order they were keyed. A recording at a sample rate the receiver cannot hear
// fails at once, saying why.
HearingResult HearRecording(RecordingReader& reader,
                            const std::function<void(std::vector<ReceivedLine>&&)>& take,
                            const HearingControl& control = {});

}  // namespace selvano
