#include "ui/window/program_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace selvano {

ProgramPaths ThisProgramPaths() {
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    return ProgramFolderPaths(folder.toStdString(), QDir::separator().toLatin1());
}

}  // namespace selvano
