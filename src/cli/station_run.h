// selvano-cli --listen and --list-devices: the station's listening on the sound server's
// inputs, with the passes, the clock and the pass audio the options ask for.
#pragma once

#include <functional>
#include <string>

#include "cli/cli_options.h"
#include "records/log_decoder.h"

namespace selvano::cli {

// Names the sound server's inputs on standard output; the status for the run.
int ListSoundInputs(const std::function<void(const std::string&)>& complain);

struct ListeningHooks {
    std::function<void(const std::string&)> tell;  // a line for the operator
    std::function<bool()> stopRequested;
    std::function<void()> afterRead;  // writes the output out, queues the frames
};

// Listens until a stop is asked for; 0 then, 1 when the passes cannot be predicted, 2 when
// the options or settings cannot be used (told in words).
int RunListening(const CliOptions& options, LogDecoder& decoder, const ListeningHooks& hooks);

}  // namespace selvano::cli
