// An unattended station's listening: a sound input heard for as long as the run lasts, or
// only while the satellite is above the chosen elevation. Each frame heard is decoded as a
// line of the input, dated by its last key-up and, during a pass, with the pass and where
// the satellite stood. An input that goes away is waited for and taken up again; a stop
// asked for (a signal) ends the listening with what was heard decoded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "records/log_decoder.h"
#include "station/pass_audio.h"
#include "station/pass_schedule.h"
#include "station/sound_source.h"
#include "station/station_clock.h"

namespace selvano {

struct StationListening {
    SoundSource& source;
    StationClock& clock;
    LogDecoder& decoder;
    // What the operator should know, a line each (the listening's stages, an input gone).
    std::function<void(const std::string&)> tell;
    // Whether the run should end; asked after every read and while waiting.
    std::function<bool()> stopRequested;
    // After every read and at the end of each hearing: the output is written out, the
    // frames queued.
    std::function<void()> afterRead;
    // Listens only during the passes it gives, when set.
    PassSchedule* schedule = nullptr;
    // Asked before each look at the schedule, outside a pass: may renew it (element sets
    // replaced on disk while the station runs for weeks).
    std::function<void()> beforeSchedule = {};
    // Keeps each pass's audio, when set.
    PassAudioKeeper* passAudio = nullptr;
};

enum class ListeningEnd {
    Stopped,        // as asked
    ScheduleFailed  // the passes could not be predicted (told in words)
};

ListeningEnd ListenAsStation(StationListening& listening);

}  // namespace selvano
