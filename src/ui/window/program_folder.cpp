/*
 * Works out the start-up paths from the executable's folder and decides whether that folder is an
 * installed prefix.
 */
#include "ui/window/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "export/converter_command.h"
#include "export/qt/converter_lookup.h"

namespace selvano {

ProgramPaths ThisProgramPaths() {
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // The separator is passed as a single Latin-1 character.
    return ProgramFolderPaths(folder.toStdString(), QDir::separator().toLatin1());
}

bool IsInstalledProgram(const QString& programFolder) {
#ifdef _WIN32
    (void)programFolder;
    return false;
#else
    const QString name = QString::fromUtf8(kConverterName.data(), kConverterName.size());
    const QStringList folders = ConverterFolders(programFolder);
    // Installed only when there are at least two converter folders, the first holds no converter
    // and the second holds it as a file.
    return folders.size() > 1 && !QFileInfo::exists(QDir(folders.first()).filePath(name)) &&
           QFileInfo(QDir(folders.at(1)).filePath(name)).isFile();
#endif
}

}  // namespace selvano
