/*
 * Checks StatusLabelReport's two outputs. ShowStatus puts its text into the label given at
 * construction. ShowMessage opens a modal box with the window as its parent; a zero-delay timer
 * reads that box from inside its event loop and accepts it, so the test can go on.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "screenshot_report.h"

namespace selvano {
namespace {

TEST(StatusLabelReport, StatusGoesToTheLabel) {
    QWidget window;
    auto* label = new QLabel(&window);
    StatusLabelReport report(label, &window);
    report.ShowStatus("/shots/sel2_22032021.bmp saved");
    EXPECT_EQ(label->text(), "/shots/sel2_22032021.bmp saved");
}

TEST(StatusLabelReport, MessageIsAModalBoxWithOneOkButton) {
    QWidget window;
    window.show();
    StatusLabelReport report(new QLabel(&window), &window);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    // These are filled by the timer's lambda, which captures them by reference, and are checked
    // only after ShowMessage has returned.
    QWidget* parent = nullptr;
    // Reads the box while it is open, then closes it as the operator would.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        buttons = box->standardButtons();
        parent = box->parentWidget();
        box->accept();
    });
    // ShowMessage blocks until the box is closed, and the queued timer fires only once the box's
    // event loop is running.
    report.ShowMessage(QMessageBox::Information, "Error", "nconvert.exe not found");
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(text, "nconvert.exe not found");
    EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(parent, &window);
}

}  // namespace
}  // namespace selvano
