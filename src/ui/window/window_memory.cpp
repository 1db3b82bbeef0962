#include "ui/window/window_memory.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include "ui/window/window_placement.h"

namespace selvano {

namespace {

const QString kPositionKey = QStringLiteral("MainWindow/position");

// The window can be taken by its title bar when the middle of its top edge lies in the
// free area of a screen.
bool CanBeTakenAt(const QPoint& topLeft, const QWidget& window) {
    const QPoint titleBar = topLeft + QPoint(window.frameGeometry().width() / 2, 4);
    const QScreen* screen = QGuiApplication::screenAt(titleBar);
    return screen != nullptr && screen->availableGeometry().contains(titleBar);
}

}  // namespace

WindowMemory::WindowMemory(QSettings& settings, QWidget* window)
    : QObject(window), settings_(settings), window_(window) {
    window_->installEventFilter(this);
}

void WindowMemory::Place() const {
    const QVariant kept = settings_.value(kPositionKey);
    if (kept.canConvert<QPoint>() && CanBeTakenAt(kept.toPoint(), *window_)) {
        window_->move(kept.toPoint());
    } else {
        CentreOnScreen(*window_);
    }
}

bool WindowMemory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Move && window_->isVisible()) {
        settings_.setValue(kPositionKey, window_->pos());
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace selvano
