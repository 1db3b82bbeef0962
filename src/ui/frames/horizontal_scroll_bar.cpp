/*
 * Only plain or keypad Left and Right are taken here, each stepping the bar one single step down
 * or up. Every other key, and an arrow with any other modifier, goes to QScrollBar's own handling.
 */
#include "ui/frames/horizontal_scroll_bar.h"

#include <QKeyEvent>

namespace selvano {

HorizontalScrollBar::HorizontalScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}

void HorizontalScrollBar::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Left) {
            triggerAction(SliderSingleStepSub);
            return;
        }
        if (event->key() == Qt::Key_Right) {
            triggerAction(SliderSingleStepAdd);
            return;
        }
    }
    QScrollBar::keyPressEvent(event);
}

}  // namespace selvano
