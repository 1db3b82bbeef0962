/*
 * Draws a widget into an image whose size comes from a canvas widget that is kept hidden and read
 * only for its inner size.
 */
#include "export/qt/screenshot_canvas.h"

#include <QColor>
#include <QRegion>

namespace selvano {

void ScreenshotCanvas::Prepare() {
    if (canvas_ == nullptr) {
        return;
    }
    canvas_->hide();
    canvas_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize ScreenshotCanvas::InnerSize() const {
    return canvas_ == nullptr ? QSize() : canvas_->contentsRect().size();
}

const QImage& ScreenshotCanvas::Capture(QWidget& area) {
    const QSize size = InnerSize();
    if (size.isEmpty()) {
        image_ = QImage();
        return image_;
    }
    if (image_.size() != size) {
        image_ = QImage(size, QImage::Format_RGB32);
    }
    // Filling white first keeps the previous capture from showing wherever rendering leaves pixels
    // untouched; the image is reallocated only when the size changed.
    image_.fill(Qt::white);
    area.render(&image_, QPoint(0, 0), QRegion(0, 0, size.width(), size.height()),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image_;
}

}  // namespace selvano
