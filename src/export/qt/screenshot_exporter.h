// The screenshot button's work: capture, bitmap, status line, PNG conversion.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "export/qt/png_conversions.h"
#include "export/qt/screenshot_canvas.h"
#include "export/qt/screenshot_report.h"
#include "export/screenshot_name.h"

namespace selvano {

// What the export takes from the outside world, replaceable in tests.
struct ScreenshotEnvironment {
    std::function<CalendarDate()> today;     // the local date
    std::function<QString()> findConverter;  // the converter's path, empty if none
};

// The local date, and the converter beside this program or on the search path.
ScreenshotEnvironment DefaultScreenshotEnvironment();

class ScreenshotExporter {
  public:
    // canvas: the window's hidden canvas widget, kept by the window at the size of the
    // inner area. report must outlive the exporter.
    ScreenshotExporter(QWidget* canvas, ScreenshotReport& report,
                       ScreenshotEnvironment environment = DefaultScreenshotEnvironment());

    // At start-up, after the settings are read: hides the canvas.
    void PrepareCanvas() { canvas_.Prepare(); }

    // One click of the screenshot button: draws innerArea into the canvas, writes it as
    // the day's next free bitmap under imagePath, reports it and starts the conversion,
    // whose outcome is reported when the converter ends. Returns at once.
    void TakeScreenshot(QWidget& innerArea, const std::string& imagePath);

  private:
    void StartConversion(const std::string& bitmapName);

    ScreenshotCanvas canvas_;
    ScreenshotReport& report_;
    ScreenshotEnvironment environment_;
    PngConversions conversions_;
};

}  // namespace selvano
