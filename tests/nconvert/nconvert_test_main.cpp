// The converter's tests start it as a process, which needs a Qt application object.
#include <gtest/gtest.h>
#include <QCoreApplication>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
