#include "ui/window/program_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "settings/user_folders.h"
#include "ui/window/program_folder.h"

namespace selvano {

namespace {

std::string NativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

}  // namespace

ProgramEnvironment ProgramEnvironment::ThisProgram() {
    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const bool installed = IsInstalledProgram(QCoreApplication::applicationDirPath());
    return {
        .paths = installed ? InstalledProgramPaths() : ThisProgramPaths(),
        .screenshots = DefaultScreenshotEnvironment(),
        .user = {.configPath = configFolder.isEmpty()
                                   ? std::string()
                                   : NativePath(QDir(configFolder).filePath("conf.ini")),
                 .picturesFolder = NativePath(pictures),
                 // Found as the command line finds it, so both share one queue.
                 .dataFolder = UserDataFolder().value_or(std::filesystem::path()).string()},
        // Root can write to /usr/bin, yet an installed program leaves it to the system.
        .programFolderWritable =
            !installed && QFileInfo(QCoreApplication::applicationDirPath()).isWritable(),
    };
}

}  // namespace selvano
