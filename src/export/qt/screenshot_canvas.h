// The hidden canvas that a screenshot is drawn into before it is written.
#pragma once

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QWidget>

namespace selvano {

// Wraps the window's canvas widget (the window owns it and keeps it at the size of its
// inner area). The widget itself is never shown; it only lends its size, less its border,
// to the image the screenshot is drawn into, and that image stays until the next capture.
class ScreenshotCanvas {
  public:
    explicit ScreenshotCanvas(QWidget* canvas) : canvas_(canvas) {}

    // Hides the canvas widget so that it never covers a control or takes a click.
    void Prepare();

    // W x H: the canvas widget's size inside its border, in pixels.
    QSize InnerSize() const;

    // Draws the top left W x H pixels of area, with its children as they are drawn on
    // screen, into the canvas image and returns that image. A canvas without an inner
    // area gives a null image.
    const QImage& Capture(QWidget& area);

    const QImage& Image() const { return image_; }

  private:
    QPointer<QWidget> canvas_;
    QImage image_;
};

}  // namespace selvano
