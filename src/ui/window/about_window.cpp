#include "ui/window/about_window.h"

#include "ui/window/info_window.h"
#include "ui/window/window_placement.h"

namespace selvano {

void AboutWindow::Show() {
    if (info_ == nullptr) {
        // No owner: the window lives on its own and deletes itself when it is closed.
        info_ = new Info;
        info_->setAttribute(Qt::WA_DeleteOnClose);
        CentreOnScreen(*info_);
    }
    info_->show();
    info_->raise();
    info_->activateWindow();
}

Info* AboutWindow::Window() const {
    return info_;
}

void AboutWindow::Close() {
    if (info_ != nullptr) {
        info_->close();
    }
}

}  // namespace selvano
