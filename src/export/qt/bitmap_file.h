// Writing a screenshot as a Windows bitmap.
#pragma once

#include <QImage>
#include <QString>

#include "common/expected.h"

namespace selvano {

struct BitmapNotWritten {
    bool nameTaken = false;  // something already has the name
    QString reason;          // why not, in words for the operator
};

// Writes image to path as a 24-bit BMP. The file appears only once it is complete: a
// failed write (missing folder, no permission, full disk) leaves no partial file. path
// must be free: an existing file, folder or link there (a dangling one too) is never
// written through nor replaced, and the result says the name is taken.
Expected<void, BitmapNotWritten> WriteBitmap24(const QImage& image, const QString& path);

}  // namespace selvano
