#include "ui/window/window_placement.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace selvano {

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    // A window's layout fixes its size only when it is first shown, and its frame is
    // known only once the system has the window: centring before both would put it off
    // centre.
    window.ensurePolished();
    if (QLayout* layout = window.layout()) {
        layout->activate();
    }
    window.winId();
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

}  // namespace selvano
