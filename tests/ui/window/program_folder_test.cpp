#include "ui/window/program_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace selvano {
namespace {

TEST(ThisProgramPaths, NameTheProgramFolderAndItsSettingsFile) {
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    const ProgramPaths paths = ThisProgramPaths();
    EXPECT_EQ(paths.ImagePath, folder + "/");
    EXPECT_EQ(paths.ConfigPath, folder + "/conf.ini");
}

}  // namespace
}  // namespace selvano
