// Finding the PNG converter program.
#pragma once

#include <QString>
#include <QStringList>

namespace selvano {

// The converter's full path: looked for in firstFolders (the program's own folder), then
// on the program search path, the order in which Windows finds a program started by name.
// The current folder is never searched. Empty when the converter is nowhere.
QString FindConverter(const QStringList& firstFolders);

// The converter beside this program, else on the search path.
QString FindConverterForThisProgram();

}  // namespace selvano
