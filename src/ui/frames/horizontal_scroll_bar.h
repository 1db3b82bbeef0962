// A stand-alone horizontal scroll bar: the left arrow key steps towards the minimum and the
// right arrow key towards the maximum. (QScrollBar swaps the two, as suits a bar that
// scrolls a view's contents.)
#pragma once

#include <QScrollBar>

namespace selvano {

class HorizontalScrollBar : public QScrollBar {
    Q_OBJECT

  public:
    explicit HorizontalScrollBar(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace selvano
