// The input box as a consumer of received text: every delivery a source publishes is
// written into the box, each line dated with its reception time, and the confidences of
// heard frame lines are kept so that the decode can mark the fields heard uncertainly.
//
// A source's text that starts over replaces the box's text; more text of a source goes to
// the end of the box the way a terminal grows (input_box_feed.h). A live source's text
// shows its newest frame when the operator was on the last one.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "decoder/decode_text.h"
#include "reception/received_lines.h"
#include "ui/input_box/input_box_feed.h"

class QPlainTextEdit;
class QScrollBar;

namespace selvano {

class InputBoxReceptions {
  public:
    // box decodes on every change; position is the frame shown.
    InputBoxReceptions(QPlainTextEdit& box, QScrollBar& position);

    void Take(const ReceivedLines& received);

    // During a decode of the box, before the views show it: marks the fields of the frames
    // that were heard uncertainly (a frame line edited since it was heard is no longer known).
    void MarkHeardUncertainly(TelemetryState& telemetry) const;

    // Which frames a decode of the box keeps when it holds more than the store: a live
    // source's text (a log followed, a sound input heard) grows for as long as it runs, and
    // what matters in it is what came last, so its newest frames are kept; any other text
    // is read from its start. The box is not emptied at each pass instead: passes are known
    // only where a TLE is set, and the operator's text and edits would go with it.
    FramesKept FramesToKeep() const { return liveText_ ? FramesKept::Newest : FramesKept::First; }

    // After every decode of the box: text from a live source moves to the newest frame
    // when the operator was on the last one.
    void AfterDecode(const DecodeSummary& summary, int frameCount);

  private:
    void Replace(const ReceivedLines& received);
    void Append(const ReceivedLines& received);
    void Stamp(int firstBlock, const std::vector<Reception>& lines) const;
    void KeepConfidences(const std::vector<Reception>& lines);
    void KeepPartial(const ReceivedLines& received);

    // A partial line, as its source wrote it at the end of the box.
    struct Partial {
        ReceptionSource source;
        std::string text;
    };

    QPlainTextEdit& box_;
    InputBoxFeed feed_;
    std::optional<Partial> partial_;  // the last one written
    bool liveText_ = false;           // the box's text came from a live source
    // Per character confidences of the frame lines heard, by the frame line as the decoder
    // normalises it.
    std::map<std::string, std::vector<float>, std::less<>> confidences_;
};

}  // namespace selvano
