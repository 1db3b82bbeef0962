/*
 * Keeps the window's title at construction as the program's title, and puts the log file's name,
 * without its folder, before it.
 */
#include "ui/window/window_title.h"

#include <QFileInfo>
#include <QWidget>

namespace selvano {

WindowTitle::WindowTitle(QWidget* window) : window_(window), programTitle_(window->windowTitle()) {}

void WindowTitle::NameLog(const QString& path) {
    window_->setWindowTitle(tr("%1 - %2").arg(QFileInfo(path).fileName(), programTitle_));
}

}  // namespace selvano
