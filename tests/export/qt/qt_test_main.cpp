// Runs GoogleTest inside a QApplication, so widgets, images and processes work. CTest
// sets QT_QPA_PLATFORM=offscreen: no display is needed.
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
