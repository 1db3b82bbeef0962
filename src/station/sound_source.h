// A sound input the station listens to: opened, read a fraction of a second at a time,
// and closed; it may go away (a USB sound card unplugged) and come back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/expected.h"
#include "listen/sound_samples.h"

namespace selvano {

struct SoundFormat {
    double sampleRate = 0;
    SampleLayout layout;
};

class SoundSource {
  public:
    virtual ~SoundSource() = default;
    // The input as the operator names it, for messages and the frames' file column.
    virtual std::string Name() const = 0;
    // Starts recording; fails with why in words (the input is not there, no sound server).
    virtual Expected<SoundFormat, std::string> Open() = 0;
    // Waits a fraction of a second for what the input recorded and appends it to bytes (in
    // the layout Open gave), possibly nothing. Fails with why once the input has gone; it
    // is closed then.
    virtual Expected<void, std::string> Read(std::vector<std::byte>& bytes) = 0;
    virtual void Close() = 0;
};

}  // namespace selvano
