// Finding the PNG converter program.
#pragma once

#include <QString>
#include <QStringList>

namespace selvano {

// The converter's full path: looked for in firstFolders (the program's own folder), then
// on the program search path, the order in which Windows finds a program started by name.
// The current folder is never searched. Empty when the converter is nowhere.
QString FindConverter(const QStringList& firstFolders);

// The folders where a program in programFolder looks for its converter before the search
// path: its own folder (a build folder or a portable copy), then the private folder of an
// installed copy (libexec/selvano beside bin), where a generic name cannot clash with
// other packages.
QStringList ConverterFolders(const QString& programFolder);

// The converter beside this program, else in its installed private folder, else on the
// search path.
QString FindConverterForThisProgram();

}  // namespace selvano
