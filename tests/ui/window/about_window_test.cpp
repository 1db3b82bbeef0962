/*
 * Checks the Info window's fixed label texts, its 64-pixel image and white background. It also
 * checks that every control keeps its geometry when the window is enlarged, and that clicking the
 * two address labels changes no text and opens no window.
 */
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/window/info_window.h"

namespace selvano {
namespace {

// Looks up a label by object name; a missing one records a failure that names it, and the pointer
// is returned either way.
QLabel* Label(const Info& info, const char* name) {
    auto* label = info.findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    return label;
}

TEST(AboutWindow, ShowsNameVersionAndAddresses) {
    Info info;
    EXPECT_EQ(info.windowTitle(), "Info");
    EXPECT_EQ(Label(info, "Label1")->text(), "SELVANO-II CW Telemetry Decoder");
    EXPECT_EQ(Label(info, "Label2")->text(), "Version 1.0    (21 March 2021)");
    EXPECT_EQ(Label(info, "Label8")->text(), "QQ0QQ");
    EXPECT_TRUE(Label(info, "Label4")->text().contains("example.org"));
    EXPECT_TRUE(Label(info, "Label5")->text().contains("@example.org"));
    EXPECT_EQ(Label(info, "Image1")->pixmap().size(), QSize(64, 64));
    EXPECT_EQ(info.palette().color(QPalette::Window), QColor(Qt::white));
}

// The shown size is 342 by 202 pixels. Each child's geometry is recorded, the window grows by 200
// by 150, and any control that stretched or moved fails with its object name.
TEST(AboutWindow, EnlargingItLeavesEveryControlInPlace) {
    Info info;
    info.show();
    EXPECT_EQ(info.size(), QSize(5130 / 15, 3030 / 15));
    std::vector<std::pair<QWidget*, QRect>> places;
    for (QWidget* child : info.findChildren<QWidget*>()) {
        places.emplace_back(child, child->geometry());
    }
    info.resize(info.width() + 200, info.height() + 150);
    for (const auto& [child, place] : places) {
        EXPECT_EQ(child->geometry(), place) << child->objectName().toStdString();
    }
}

TEST(AboutWindow, ClickingTheAddressesChangesNothing) {
    Info info;
    info.show();
    // Counting top-level widgets before and after the clicks catches any window a click might
    // open.
    const auto windowsBefore = QApplication::topLevelWidgets().size();
    for (const char* name : {"Label4", "Label5"}) {
        QLabel* label = Label(info, name);
        const QString text = label->text();
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_EQ(label->text(), text);
    }
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    EXPECT_TRUE(info.isVisible());
}

}  // namespace
}  // namespace selvano
