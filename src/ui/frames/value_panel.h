// The value panel: the channel table, the option captions and unit labels, and the value
// boxes that show one stored frame at a time.
#pragma once

#include <string>

#include "decoder/telemetry_state.h"
#include "ui/frames/panel_controls.h"

namespace selvano {

class ValuePanel {
  public:
    // decimalMark is written between the whole and the fractional digits of every number.
    ValuePanel(const TelemetryState& telemetry, const PanelControls& controls,
               std::string decimalMark);

    // Captions the options with the channel names and the unit labels with the units, both
    // from the frame format's field table, and empties the value boxes of channels 0 to 3.
    void InitChannels();

    // Writes the values of frame k into the value boxes and marks the boxes of fields with
    // copy errors. Boxes 0 and 1 keep their text for values without a text of their own.
    // Returns false, with nothing written, when the store has no frame k.
    bool ShowFrame(int k);

  private:
    const TelemetryState& telemetry_;
    const PanelControls& controls_;
    std::string decimalMark_;
};

// The decimal mark of the user's regional settings, as UTF-8.
std::string SystemDecimalMark();

}  // namespace selvano
