// What the decoder reads from the input box.
#pragma once

#include <string>

class QPlainTextEdit;

namespace selvano {

// The lines of the box as the operator sees them, joined with CR LF, as UTF-8. A text box
// keeps no line end of its own: every CR, LF or CR LF typed or pasted became a line break.
std::string TextBoxLines(const QPlainTextEdit& box);

}  // namespace selvano
