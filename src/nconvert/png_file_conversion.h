// Turning one picture file into a PNG file beside it.
#pragma once

#include <QString>

#include "common/expected.h"
#include "nconvert/convert_options.h"

namespace selvano::nconvert {

struct ConvertedPng {
    QString pngPath;
    QString warning;  // a problem after the PNG was written (the input not deleted)
};

// Reads path (a bitmap is checked to hold every pixel its header promises), reduces its
// colours if asked, writes the PNG through a temporary file that only takes the PNG's name
// once complete, and only then deletes path if asked. An existing file or link of the
// PNG's name is never replaced: the conversion fails instead, and path is kept. A failure
// says why the PNG was not written.
Expected<ConvertedPng, QString> ConvertToPng(const QString& path, const ConvertOptions& options);

}  // namespace selvano::nconvert
