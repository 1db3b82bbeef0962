// Runs the window tests inside one QApplication, headless unless a platform is chosen.
#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    // Windows built with the real program environment look for the user's files in a test
    // location, never in the configuration of whoever runs the tests.
    QStandardPaths::setTestModeEnabled(true);
    return RUN_ALL_TESTS();
}
