// make_program_icons FOLDER NAME SIZE...: writes the program's icon as
// FOLDER/hicolor/SIZExSIZE/apps/NAME.png for each SIZE, as the desktop's icon theme wants.
#include <QDir>
#include <QString>

#include <cstdio>

#include "ui/program_pictures.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "Usage: make_program_icons FOLDER NAME SIZE...\n");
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
