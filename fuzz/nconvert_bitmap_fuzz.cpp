// Feeds arbitrary bytes to the converter as a bitmap file and converts it as the
// screenshot export does (256 colours, bitmap deleted after). A bitmap that is refused
// must stay as it was with no PNG beside it; one that is converted must be gone, and its
// PNG must read back with the size the bitmap's header gives.
#include <stdlib.h>
#include <unistd.h>

#include <QFile>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "nconvert/bitmap_check.h"
#include "nconvert/png_file_conversion.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// One folder per fuzzing process, emptied after every input and removed at exit.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string name = "/tmp/nconvert_fuzz-XXXXXX";
        Require(::mkdtemp(name.data()) != nullptr);
        path_ = QString::fromStdString(name);
    }
    ~ScratchFolder() { ::rmdir(QFile::encodeName(path_).constData()); }
    const QString& Path() const { return path_; }

  private:
    QString path_;
};

const QString& ScratchPath() {
    static const ScratchFolder folder;
    return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace selvano::nconvert;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Only bitmaps: other formats are Qt's own readers, not this program's.
    if (!LooksLikeBitmap(std::string_view(bytes.constData(), size))) {
        return 0;
    }
    const QString bitmap = ScratchPath() + QStringLiteral("/shot.bmp");
    const QString png = ScratchPath() + QStringLiteral("/shot.png");
    {
        QFile file(bitmap);
        Require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    ConvertOptions options;
    options.quiet = true;
    options.deleteSource = true;
    options.reduceColours = true;
    const auto conversion = ConvertToPng(bitmap, options);

    if (!conversion) {
        Require(!conversion.error().isEmpty());
        Require(!QFile::exists(png));
        QFile kept(bitmap);
        Require(kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes);
        QFile::remove(bitmap);
        return 0;
    }
    Require(!QFile::exists(bitmap));
    const BitmapCheck check = CheckBitmap(std::string_view(bytes.constData(), size));
    Require(check.sound);
    const QImage written(png, "png");
    Require(written.size() == QSize(check.width, check.height));
    QFile::remove(png);
    return 0;
}
