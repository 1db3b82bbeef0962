// The program's pictures, drawn here rather than loaded from files.
#pragma once

#include <QImage>
#include <QPixmap>

namespace selvano {

// The program's icon, a satellite sending its beacon, size x size pixels. The installed
// icon files are drawn from it.
QImage ProgramIcon(int size);

// 64 x 64: a satellite sending its beacon. The main window's icon and the about window's
// picture.
QPixmap ProgramPicture();

// 64 x 53: a keyed carrier on a scope screen. The about window's icon.
QPixmap InfoWindowIcon();

}  // namespace selvano
