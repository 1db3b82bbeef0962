/*
 * Locates the converter program. ConverterFolders lists the program's own folder and a private
 * folder reached through the build-time path SELVANO_CONVERTER_FROM_PROGRAM. FindConverter
 * searches those folders before it falls back to the system search path.
 */
#include "export/qt/converter_lookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "export/converter_command.h"

namespace selvano {

QString FindConverter(const QStringList& firstFolders) {
    const QString name = QString::fromUtf8(kConverterName.data(), kConverterName.size());
    // With an empty list, findExecutable would search the system path itself, so this check keeps
    // that path from being searched twice.
    if (!firstFolders.isEmpty()) {
        if (QString found = QStandardPaths::findExecutable(name, firstFolders); !found.isEmpty()) {
            return found;
        }
    }
    return QStandardPaths::findExecutable(name);
}

QStringList ConverterFolders(const QString& programFolder) {
    const QDir program(programFolder);
    // cleanPath folds the ".." steps of the relative path into a plain folder path.
    return {program.path(),
            QDir::cleanPath(program.filePath(QStringLiteral(SELVANO_CONVERTER_FROM_PROGRAM)))};
}

QString FindConverterForThisProgram() {
    return FindConverter(ConverterFolders(QCoreApplication::applicationDirPath()));
}

}  // namespace selvano
