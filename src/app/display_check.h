// The window needs a display; a terminal without one gets a sentence, not the toolkit's abort.
#pragma once

namespace selvano {

// Call before the window toolkit starts. Where no display can be opened, says so in one
// line on standard error, points to selvano-cli, and ends the program with status 1:
// at once when no display is named at all (no DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM
// or -platform among the arguments), else when the toolkit fails to open the one named. The
// toolkit's own messages from its start are held back until it has started, so that a failure shows
// only the one line.
void EndUnlessDisplayCanOpen(int argc, char** argv);

// Call once the window toolkit has started: its held-back messages go out as usual.
void DisplayOpened();

}  // namespace selvano
