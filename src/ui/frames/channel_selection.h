// Choosing the charted channel: the option buttons of the value panel, the highlight of the
// chosen value box, the caption of the chart's frame and the chart itself.
#pragma once

#include <QColor>
#include <QString>

#include "decoder/telemetry_state.h"
#include "ui/frames/panel_controls.h"

class QGroupBox;

namespace selvano {

class HistoryChart;

inline const QColor kHighlightColour(255, 255, 192);
inline const QColor kPlainBoxColour(255, 255, 255);

class ChannelSelection {
  public:
    // Runs OnOption1Click(n) when the operator clicks Option1[n].
    ChannelSelection(const TelemetryState& telemetry, const PanelControls& controls,
                     QGroupBox* chartFrame, HistoryChart& chart);

    // Highlights value box n, clears the other options and charts channel n.
    void OnOption1Click(int n);

    // Selects Option1[n] from code with the same effect as the operator's click.
    void SelectChannel(int n);

    // Captions the chart's frame for channel i and charts its value in frames 1 to
    // FrameCount, marking the frames whose field of channel i holds a copy error. Without
    // frames the chart keeps what it shows.
    void ShowChannelChart(int i);

  private:
    const TelemetryState& telemetry_;
    const PanelControls& controls_;
    QGroupBox* chartFrame_;
    HistoryChart& chart_;
};

}  // namespace selvano
