// Turning one picture file into a PNG file beside it.
#pragma once

#include <QString>

#include "nconvert/convert_options.h"

namespace selvano::nconvert {

struct FileConversion {
    bool converted = false;
    QString pngPath;
    QString error;    // why the PNG was not written; the input is then kept
    QString warning;  // a problem after the PNG was written (the input not deleted)
};

// Reads path (a bitmap is checked to hold every pixel its header promises), reduces its
// colours if asked, writes the PNG through a temporary file that only takes the PNG's name
// once complete, and only then deletes path if asked. An existing file or link of the
// PNG's name is never replaced: the conversion fails instead, and path is kept.
FileConversion ConvertToPng(const QString& path, const ConvertOptions& options);

}  // namespace selvano::nconvert
