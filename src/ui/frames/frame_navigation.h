// Stepping through the decoded frames: the scroll bar HScroll1 and the position indicator
// Text2 beside it.
#pragma once

#include <QString>

#include "decoder/telemetry_state.h"

class QLineEdit;
class QScrollBar;

namespace selvano {

class ValuePanel;

// "#3 / 25" for position 3 of 25 frames.
QString IndicatorText(int position, int frameCount);

class FrameNavigation {
  public:
    // Runs OnHScroll1Change whenever the position of scrollBar changes, also when code
    // moves it.
    FrameNavigation(const TelemetryState& telemetry, QScrollBar* scrollBar, QLineEdit* indicator,
                    ValuePanel& panel);

    // After a decode: enables the scroll bar, writes the indicator for the current position
    // and makes the last position the last frame. Lowering the maximum below the position
    // moves the position, which runs OnHScroll1Change from inside this call.
    void AfterDecode();

    int Position() const;

  private:
    void OnHScroll1Change();

    const TelemetryState& telemetry_;
    QScrollBar* scrollBar_;
    QLineEdit* indicator_;
    ValuePanel& panel_;
};

}  // namespace selvano
