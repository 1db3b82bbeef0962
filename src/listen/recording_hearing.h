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
};

// When a line heard in a recording that started at recordingStart was received: when its
// last key-up was heard, the moment a receiver listening live would have had it whole, so
// that a pass heard live and the same pass recorded date their frames alike.
ReceptionTime HeardLineTime(ReceptionTime recordingStart, const ReceivedLine& line);

// Reads the recording to its end into a receiver and hands each batch of decoded lines to
// take, in the order they were keyed.
HearingResult HearRecording(RecordingReader& reader,
                            const std::function<void(std::vector<ReceivedLine>&&)>& take,
                            const HearingControl& control = {});

}  // namespace selvano
