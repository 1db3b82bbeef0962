/*
 * Checks that ThisProgramPaths puts screenshots and conf.ini in the executable's own folder. Off
 * Windows, it also checks that IsInstalledProgram accepts a bin folder only when the converter
 * sits under libexec and not in bin itself.
 */
#include "ui/window/program_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace selvano {
namespace {

TEST(ThisProgramPaths, NameTheProgramFolderAndItsSettingsFile) {
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    const ProgramPaths paths = ThisProgramPaths();
    // ImagePath keeps a trailing slash, while ConfigPath joins the same folder to conf.ini.
    EXPECT_EQ(paths.ImagePath, folder + "/");
    EXPECT_EQ(paths.ConfigPath, folder + "/conf.ini");
}

#ifndef _WIN32
// An installed program is told by its layout: bin/ beside libexec/selvano/nconvert.
TEST(IsInstalledProgram, OnlyTheInstalledLayoutCounts) {
    struct Case {
        const char* name;
        QStringList files;  // made under the case's root
        bool installed;
    };
    // Each case makes its empty files under a fresh root; a converter in bin makes the folder not
    // installed, even with one under libexec as well.
    for (const Case& c : {
             Case{"installed", {"bin/selvano-decoder", "libexec/selvano/nconvert"}, true},
             Case{"build folder", {"bin/selvano-decoder", "bin/nconvert"}, false},
             Case{"portable copy beside an old install",
                  {"bin/selvano-decoder", "bin/nconvert", "libexec/selvano/nconvert"},
                  false},
             Case{"no converter anywhere", {"bin/selvano-decoder"}, false},
         }) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const QString& file : c.files) {
            // The parent folders are made first, because QFile cannot create a file inside a
            // missing folder.
            ASSERT_TRUE(QDir(root.path()).mkpath(QFileInfo(file).path()));
            QFile made(root.filePath(file));
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(IsInstalledProgram(root.filePath("bin")), c.installed) << c.name;
    }
}
#endif

}  // namespace
}  // namespace selvano
