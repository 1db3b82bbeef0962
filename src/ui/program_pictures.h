// The program's pictures, drawn here rather than loaded from files.
#pragma once

#include <QPixmap>

namespace selvano {

// 64 x 64: a satellite sending its beacon. The main window's icon and the about window's
// picture.
QPixmap ProgramPicture();

// 64 x 53: a keyed carrier on a scope screen. The about window's icon.
QPixmap InfoWindowIcon();

}  // namespace selvano
