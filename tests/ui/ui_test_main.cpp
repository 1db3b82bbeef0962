// Runs the window tests inside one QApplication, headless unless a platform is chosen.
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    // Settings a test does not hand in itself go to a scratch folder, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    const QTemporaryDir settingsFolder;
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const auto scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(format, scope, settingsFolder.path());
        }
    }
    // So is the data a window keeps (the archive of received frames, the sharing queue).
    const QTemporaryDir dataFolder;
    qputenv("XDG_DATA_HOME", dataFolder.path().toLocal8Bit());
    return RUN_ALL_TESTS();
}
