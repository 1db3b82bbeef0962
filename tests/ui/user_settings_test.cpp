// Settings of an installed window: the user's own conf.ini over the program's, and
// screenshots in the user's pictures folder when the program's folder cannot be written.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "recording_message_boxes.h"
#include "scripted_file_dialogs.h"
#include "ui/app_state.h"
#include "ui/form1.h"

namespace selvano {
namespace {

// Builds a scratch root holding program, user config and Pictures folders, then opens a Form1 over
// an environment that points into it. The state, the recording boxes, the scripted dialogs and an
// INI settings file in the same root are all handed to the window by reference.
class UserSettings : public testing::Test {
  protected:
    // The member initialisers have already run, so root_ and settings_ exist; a failed mkpath
    // stops the test before any window is built.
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

    // The tests read state_ straight after Open, so every conf.ini must be written before the
    // window is built. The user data folder is named here but never created.
    void Open(bool programFolderWritable, const QString& picturesFolder) {
        ProgramEnvironment environment{
            .paths = ProgramFolderPaths(Path("program").toStdString(), '/'),
            .screenshots = DefaultScreenshotEnvironment(),
            .user = {.configPath = Path("user config/conf.ini").toStdString(),
                     .picturesFolder = picturesFolder.toStdString(),
                     .dataFolder = Path("user data").toStdString()},
            .programFolderWritable = programFolderWritable,
        };
        form_ = std::make_unique<Form1>(state_, messageBoxes_, fileDialogs_, settings_, nullptr,
                                        environment);
    }
    // isVisibleTo(form) reports whether the button would show once the window is shown, so the
    // tests never have to show it.
    bool ScreenshotButtonShown() const {
        return form_->findChild<QPushButton*>(QStringLiteral("Command1"))->isVisibleTo(form_.get());
    }

    // Declared before settings_, whose file path comes from root_, so the folder exists first and
    // is removed last.
    QTemporaryDir root_;
    AppState state_;
    RecordingMessageBoxes messageBoxes_;
    ScriptedFileDialogs fileDialogs_;
    QSettings settings_{root_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    // Declared last, so the window is destroyed before the state, dialogs and settings it was
    // handed.
    std::unique_ptr<Form1> form_;
};

// Only IMAGE_PATH is taken from the user's file; SCREENSHOT=NO from the program's file still hides
// the button.
TEST_F(UserSettings, TheUsersKeysOverrideTheProgramsAndTheRestStays) {
    WriteFile(Path("program/conf.ini"), "IMAGE_PATH=/srv/station/\nSCREENSHOT=NO\n");
    WriteFile(Path("user config/conf.ini"), "IMAGE_PATH=/home/op/shots/\n");
    Open(true, Path("Pictures"));
    EXPECT_EQ(state_.ImagePath, "/home/op/shots/");
    EXPECT_FALSE(ScreenshotButtonShown());
}

TEST_F(UserSettings, WithoutUserFileTheProgramsSettingsApply) {
    WriteFile(Path("program/conf.ini"), "IMAGE_PATH=/srv/station/\n");
    Open(false, Path("Pictures"));
    EXPECT_EQ(state_.ImagePath, "/srv/station/");  // a folder named is kept, writable or not
    EXPECT_TRUE(ScreenshotButtonShown());
}

// With an unwritable program folder and no IMAGE_PATH, screenshots go to the pictures folder,
// which Open creates; the path gains a trailing slash.
TEST_F(UserSettings, ScreenshotsGoToThePicturesFolderWhenTheProgramsFolderIsClosed) {
    const QString pictures = Path("home/Pictures");  // not there yet: made on the way
    Open(false, pictures);
    EXPECT_EQ(state_.ImagePath, pictures + "/");
    EXPECT_TRUE(QDir(pictures).exists());
}

TEST_F(UserSettings, AWritableProgramFolderKeepsItsScreenshots) {
    Open(true, Path("Pictures"));
    EXPECT_EQ(state_.ImagePath, Path("program") + "/");
}

}  // namespace
}  // namespace selvano
