#include "export/qt/screenshot_exporter.h"

#include <QDate>
#include <QFileInfo>

#include <set>

#include "export/export_texts.h"
#include "export/qt/bitmap_file.h"
#include "export/qt/converter_lookup.h"

namespace selvano {

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), text.size());
}

// A link counts even when it points nowhere: writing to its name would follow it.
bool NameInUse(const std::string& name) {
    const QFileInfo entry(QString::fromStdString(name));
    return entry.exists() || entry.isSymLink();
}

// Enough for any race with another writer; a folder that refuses more is reported.
constexpr std::size_t kNameAttempts = 100;

CalendarDate LocalToday() {
    const QDate today = QDate::currentDate();
    return {today.year(), today.month(), today.day()};
}

}  // namespace

ScreenshotEnvironment DefaultScreenshotEnvironment() {
    return {LocalToday, FindConverterForThisProgram};
}

ScreenshotExporter::ScreenshotExporter(QWidget* canvas, ScreenshotReport& report,
                                       ScreenshotEnvironment environment)
    : canvas_(canvas), report_(report), environment_(std::move(environment)) {}

void ScreenshotExporter::TakeScreenshot(QWidget& innerArea, const std::string& imagePath) {
    const QImage& image = canvas_.Capture(innerArea);
    const CalendarDate today = environment_.today();
    // A name can be taken between the look and the write: then the next free one is used.
    std::set<std::string> taken;
    const auto inUse = [&taken](const std::string& name) {
        return taken.contains(name) || NameInUse(name);
    };
    std::string bitmapName;
    Expected<void, BitmapNotWritten> written;
    do {
        bitmapName = FreeScreenshotBitmapName(imagePath, today, inUse);
        written = WriteBitmap24(image, QString::fromStdString(bitmapName));
        taken.insert(bitmapName);
    } while (!written && written.error().nameTaken && taken.size() < kNameAttempts);
    if (!written) {
        report_.ShowStatus(Text(BitmapNotSavedText(bitmapName)));
        report_.ShowMessage(
            QMessageBox::Warning, Text(kExportErrorTitle),
            Text(BitmapNotSavedMessage(bitmapName, written.error().reason.toStdString())));
        return;
    }
    report_.ShowStatus(Text(BitmapSavedText(bitmapName)));
    StartConversion(bitmapName);
}

void ScreenshotExporter::StartConversion(const std::string& bitmapName) {
    const QString converter = environment_.findConverter();
    ScreenshotReport* report = &report_;
    const auto converterMissing = [report] {
        report->ShowMessage(QMessageBox::Information, Text(kExportErrorTitle),
                            Text(kConverterNotFoundText));
    };
    if (converter.isEmpty()) {
        converterMissing();
        return;
    }
    // The converter gets the full path: a name made from a bare or relative prefix could
    // otherwise begin with "-" and be read as an option.
    const QString bitmapPath = QFileInfo(QString::fromStdString(bitmapName)).absoluteFilePath();
    conversions_.Start(
        converter, bitmapPath, [report, converterMissing, bitmapName](ConversionOutcome outcome) {
            switch (outcome) {
                case ConversionOutcome::NotStarted:
                    converterMissing();
                    break;
                case ConversionOutcome::Converted:
                    report->ShowStatus(Text(PngConvertedText(PngNameFor(bitmapName))));
                    break;
                case ConversionOutcome::Failed:
                    report->ShowStatus(Text(PngConversionFailedText(bitmapName)));
                    break;
            }
        });
}

}  // namespace selvano
