// A sound input of the PulseAudio sound server (or PipeWire's PulseAudio service), heard
// through PulseAudio's own client library.
//
// Why PulseAudio and not PortAudio: every Linux desktop and most small station computers
// run a PulseAudio-speaking sound server, which is what can tell that a USB sound card went
// away and came back, keep listening to the one input the operator named (PortAudio over
// ALSA neither names the server's inputs nor sees them come and go), and convert the
// card's format and rate for us. The library is small, has no toolkit in it, and is in
// every distribution.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/expected.h"
#include "station/sound_source.h"

namespace selvano {

// The rate asked of the server: well above what the receiver needs (it hears up to a
// couple of kHz) and light to hear; the server converts from the card's own.
inline constexpr double kPulseListenRate = 16000;

struct PulseConnection;

class PulseSoundSource final : public SoundSource {
  public:
    // device: an input's name as --list-devices gives it; empty for the server's default.
    explicit PulseSoundSource(std::string device);
    ~PulseSoundSource() override;
    PulseSoundSource(const PulseSoundSource&) = delete;
    PulseSoundSource& operator=(const PulseSoundSource&) = delete;

    std::string Name() const override;
    Expected<SoundFormat, std::string> Open() override;
    Expected<void, std::string> Read(std::vector<std::byte>& bytes) override;
    void Close() override;

  private:
    std::string device_;
    std::unique_ptr<PulseConnection> connection_;
};

struct PulseInput {
    std::string name;         // what --listen takes
    std::string description;  // what the sound settings show
    bool isDefault = false;
};

// The server's inputs, or why they cannot be listed.
Expected<std::vector<PulseInput>, std::string> ListPulseInputs();

}  // namespace selvano
