// Settings of an installed window: the user's own conf.ini over the program's, and
// screenshots in the user's pictures folder when the program's folder cannot be written.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "environment_window_fixture.h"

namespace selvano {
namespace {

// Builds a scratch root with program, user config and Pictures folders and opens the window
// through EnvironmentWindowTest, which supplies state and form. The overload that takes
// ProgramPaths lets a test substitute the installed layout for the program folder.
class UserSettings : public EnvironmentWindowTest {
  protected:
    // A failed mkpath stops the test before any settings file is written.
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        for (const char* folder : {"program", "user config", "Pictures"}) {
            ASSERT_TRUE(QDir(root_.path()).mkpath(folder));
        }
    }

    void WriteFile(const QString& path, const QByteArray& bytes) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString Path(const QString& relative) const { return root_.filePath(relative); }

    // Uses the program folder under the scratch root, with '/' as the separator, for both settings
    // and screenshots.
    void Open(bool programFolderWritable, const QString& picturesFolder) {
        Open(ProgramFolderPaths(Path("program").toStdString(), '/'), programFolderWritable,
             picturesFolder);
    }
    void Open(const ProgramPaths& paths, bool programFolderWritable,
              const QString& picturesFolder) {
        // The user's config file, pictures folder and data folder all point under the scratch
        // root.
        ProgramEnvironment environment{
            .paths = paths,
            .screenshots = DefaultScreenshotEnvironment(),
            .user = {.configPath = Path("user config/conf.ini").toStdString(),
                     .picturesFolder = picturesFolder.toStdString(),
                     .dataFolder = Path("user data").toStdString()},
            .programFolderWritable = programFolderWritable,
        };
        OpenWindow(environment);
    }
    // isVisibleTo(form) answers without the window being shown.
    bool ScreenshotButtonShown() const {
        return form->findChild<QPushButton*>(QStringLiteral("Command1"))->isVisibleTo(form.get());
    }

    QTemporaryDir root_;
};

TEST_F(UserSettings, TheUsersKeysOverrideTheProgramsAndTheRestStays) {
    WriteFile(Path("program/conf.ini"), "IMAGE_PATH=/srv/station/\nSCREENSHOT=NO\n");
    WriteFile(Path("user config/conf.ini"), "IMAGE_PATH=/home/op/shots/\n");
    Open(true, Path("Pictures"));
    EXPECT_EQ(state.ImagePath, "/home/op/shots/");
    EXPECT_FALSE(ScreenshotButtonShown());
}

TEST_F(UserSettings, WithoutUserFileTheProgramsSettingsApply) {
    WriteFile(Path("program/conf.ini"), "IMAGE_PATH=/srv/station/\n");
    Open(false, Path("Pictures"));
    EXPECT_EQ(state.ImagePath, "/srv/station/");  // a folder named is kept, writable or not
    EXPECT_TRUE(ScreenshotButtonShown());
}

// The pictures folder is missing beforehand, and opening the window creates it.
TEST_F(UserSettings, ScreenshotsGoToThePicturesFolderWhenTheProgramsFolderIsClosed) {
    const QString pictures = Path("home/Pictures");  // not there yet: made on the way
    Open(false, pictures);
    EXPECT_EQ(state.ImagePath, pictures + "/");
    EXPECT_TRUE(QDir(pictures).exists());
}

TEST_F(UserSettings, AWritableProgramFolderKeepsItsScreenshots) {
    Open(true, Path("Pictures"));
    EXPECT_EQ(state.ImagePath, Path("program") + "/");
}

// Installed paths name only the station's settings file, so screenshots fall back to the pictures
// folder, and that file's SCREENSHOT=NO hides the button.
TEST_F(UserSettings, AnInstalledProgramReadsTheStationsFileAndNeverUsesItsFolder) {
    ASSERT_TRUE(QDir(root_.path()).mkpath("etc"));
    WriteFile(Path("etc/conf.ini"), "SCREENSHOT=NO\n");
    const ProgramPaths installed = InstalledProgramPaths(Path("etc/conf.ini").toStdString());
    Open(installed, false, Path("Pictures"));
    EXPECT_EQ(state.ImagePath, Path("Pictures") + "/");
    EXPECT_FALSE(ScreenshotButtonShown());

    // The first window is destroyed before the user's file is written, so the second Open reads
    // both files afresh and the user's YES wins.
    form.reset();
    WriteFile(Path("user config/conf.ini"), "SCREENSHOT=YES\n");  // the user's file still wins
    Open(installed, false, Path("Pictures"));
    EXPECT_TRUE(ScreenshotButtonShown());
}

// The default station file sits at a fixed path under /etc/xdg, and the image path is empty.
TEST(InstalledProgramPaths, TheStationsFileIsUnderEtcXdg) {
    EXPECT_EQ(InstalledProgramPaths().ConfigPath, "/etc/xdg/selvano/conf.ini");
    EXPECT_EQ(InstalledProgramPaths().ImagePath, "");
}

}  // namespace
}  // namespace selvano
