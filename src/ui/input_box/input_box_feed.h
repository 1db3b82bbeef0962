// Text that comes into the input box from outside while the operator works in it: a
// followed log, a sound input heard live. It goes to the end of the box the way a terminal
// grows, without taking the operator's place in the text from them, and the decode it
// causes shows the newest frame when the operator was on the last one.
#pragma once

#include <functional>

class QPlainTextEdit;
class QScrollBar;

namespace selvano {

class InputBoxFeed {
  public:
    // box decodes on every change; position is the frame shown.
    InputBoxFeed(QPlainTextEdit& box, QScrollBar& position) : box_(box), position_(position) {}

    // Runs write, which appends to the end of the box and may stamp the lines it wrote, as
    // one edit: one change of the box, one decode, which sees the stamps. The operator's
    // cursor and selection stay where they were (within the text, should write shorten its
    // end); a box scrolled to its end keeps showing the end, one scrolled away stays put.
    void Append(const std::function<void()>& write);

    // Runs write, which replaces the text of the box: its decode goes to the newest frame,
    // and the box is scrolled to its end.
    void Replace(const std::function<void()>& write);

    // After every decode of the box, with the frames it holds and the frame lines it left
    // out at the start of the text. When an append makes frames fall off the start, an
    // operator not on the newest frame stays on the frame they were on.
    void AfterDecode(int frameCount, int framesSkipped = 0);

  private:
    QPlainTextEdit& box_;
    QScrollBar& position_;
    int frameCount_ = 0;          // frames of the last decode
    int framesSkipped_ = 0;       // frame lines the last decode left out at the start
    bool appending_ = false;      // while text goes in
    bool toNewestFrame_ = false;  // while text goes in: the decode moves to the newest frame
};

}  // namespace selvano
