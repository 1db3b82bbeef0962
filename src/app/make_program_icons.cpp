// make_program_icons FOLDER NAME SIZE...: writes the program's icon as
// FOLDER/hicolor/SIZExSIZE/apps/NAME.png for each SIZE, as the desktop's icon theme wants.
// make_program_icons --ico FILE: writes it as a Windows icon file with the sizes Windows
// asks for.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <vector>

#include "ui/window/program_pictures.h"

namespace {

QByteArray PngOf(int size) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    selvano::ProgramIcon(size).save(&buffer, "PNG");
    return png;
}

void PutLittleEndian(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// An icon file: a directory of images, each a whole PNG file (Windows Vista on reads them).
QByteArray IcoOf(const std::vector<int>& sizes) {
    QByteArray directory;
    PutLittleEndian(directory, 0, 2);  // reserved
    PutLittleEndian(directory, 1, 2);  // an icon, not a cursor
    PutLittleEndian(directory, static_cast<quint32>(sizes.size()), 2);
    QByteArray images;
    const int headerSize = 6 + 16 * static_cast<int>(sizes.size());
    for (const int size : sizes) {
        const QByteArray png = PngOf(size);
        PutLittleEndian(directory, size >= 256 ? 0 : size, 1);  // 0 stands for 256
        PutLittleEndian(directory, size >= 256 ? 0 : size, 1);
        PutLittleEndian(directory, 0, 1);   // no palette
        PutLittleEndian(directory, 0, 1);   // reserved
        PutLittleEndian(directory, 1, 2);   // colour planes
        PutLittleEndian(directory, 32, 2);  // bits per pixel
        PutLittleEndian(directory, static_cast<quint32>(png.size()), 4);
        PutLittleEndian(directory, static_cast<quint32>(headerSize + images.size()), 4);
        images.append(png);
    }
    return directory + images;
}

int WriteIco(const QString& path) {
    QFile file(path);
    const QByteArray ico = IcoOf({16, 24, 32, 48, 64, 256});
    if (!file.open(QIODevice::WriteOnly) || file.write(ico) != ico.size() || !file.flush()) {
        std::fprintf(stderr, "make_program_icons: cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--ico") {
        return WriteIco(QString::fromLocal8Bit(argv[2]));
    }
    if (argc < 4) {
        std::fprintf(stderr,
                     "Usage: make_program_icons FOLDER NAME SIZE...\n"
                     "       make_program_icons --ico FILE\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "make_program_icons: '%s' is not a size in pixels\n", argv[i]);
            return 2;
        }
        const QString apps = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
        const QString path = QStringLiteral("%1/%2.png").arg(apps, name);
        if (!QDir().mkpath(apps) || !selvano::ProgramIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "make_program_icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
