#include "export/qt/converter_lookup.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include "export/converter_command.h"

namespace selvano {

QString FindConverter(const QStringList& firstFolders) {
    const QString name = QString::fromUtf8(kConverterName.data(), kConverterName.size());
    if (!firstFolders.isEmpty()) {
        if (QString found = QStandardPaths::findExecutable(name, firstFolders); !found.isEmpty()) {
            return found;
        }
    }
    return QStandardPaths::findExecutable(name);
}

QString FindConverterForThisProgram() {
    return FindConverter({QCoreApplication::applicationDirPath()});
}

}  // namespace selvano
