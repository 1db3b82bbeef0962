// Running the PNG converter on written bitmaps, without blocking the window.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace selvano {

enum class ConversionOutcome {
    NotStarted,  // the converter could not be started
    Converted,   // it ended with status 0 and the PNG is there
    Failed       // it ran but left no PNG, ended with an error or crashed
};

// Starts one converter process per bitmap. Several may run at once; each reports its own
// outcome exactly once, from the event loop.
class PngConversions {
  public:
    PngConversions() = default;
    PngConversions(const PngConversions&) = delete;
    PngConversions& operator=(const PngConversions&) = delete;

    // Gives conversions still running a moment to end, so a screenshot taken just before
    // the program closes still becomes a PNG. Nothing is reported any more.
    ~PngConversions();

    // Converts bitmapPath with the converter at converterPath; done gets the outcome.
    void Start(const QString& converterPath, const QString& bitmapPath,
               std::function<void(ConversionOutcome)> done);

  private:
    QObject processes_;  // parent of the running converter processes
};

}  // namespace selvano
