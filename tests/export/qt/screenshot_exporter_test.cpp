#include "export/qt/screenshot_exporter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "qt_printers.h"
#include "recording_report.h"

namespace selvano {
namespace {

// A fixed date keeps file names predictable: 22 March 2021 gives sel2_22032021.
constexpr CalendarDate k22March2021{2021, 3, 22};
// Conversion runs a separate process, so the wait is generous.
constexpr int kWaitMs = 20000;

// A stand-in for the main window's inner area: red, with a blue panel at its top left,
// and the canvas spread over all of it as the window's resize rule keeps it.
class InnerArea {
  public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;
    static constexpr int kCanvasBorder = 2;

    InnerArea() {
        area.resize(kWidth, kHeight);
        Paint(area, Qt::red);
        // panel and canvas are children of area, which owns and deletes them.
        panel = new QWidget(&area);
        panel->setGeometry(0, 0, 60, 40);
        Paint(*panel, Qt::blue);
        canvas = new QFrame(&area);
        canvas->setFrameStyle(QFrame::Box | QFrame::Plain);
        canvas->setLineWidth(kCanvasBorder);
        canvas->setGeometry(0, 0, kWidth, kHeight);
    }

    QWidget area;
    QWidget* panel;
    QFrame* canvas;

  private:
    // Without autoFillBackground the Window colour of the palette is not painted, and the capture
    // would not show red or blue.
    static void Paint(QWidget& widget, Qt::GlobalColor colour) {
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, colour);
        widget.setPalette(palette);
        widget.setAutoFillBackground(true);
    }
};

class ScreenshotExport : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // PrepareCanvas runs before the area is shown; CanvasStaysHidden checks that the canvas is
        // still not visible afterwards.
        exporter_.PrepareCanvas();
        window_.area.show();
    }

    // The screenshot prefix of a folder inside the test folder, created when asked.
    std::string Prefix(const QString& subfolder = {}, bool create = true) {
        const QString path = subfolder.isEmpty() ? folder_.path() : folder_.filePath(subfolder);
        if (create) {
            // UnwritableFolder passes create as false so that its bad folder stays missing or
            // blocked.
            QDir().mkpath(path);
        }
        // The trailing slash lets the exporter join the prefix directly to the file name.
        return (path + "/").toStdString();
    }

    bool WaitForStatuses(int count) {
        // qWaitFor keeps the event loop running, so the exporter's queued work and process signals
        // reach the report.
        return QTest::qWaitFor([&] { return report_.statuses.size() >= count; }, kWaitMs);
    }

    QTemporaryDir folder_;
    InnerArea window_;
    RecordingReport report_;
    // The converter path comes from the build. Tests change converter_ before capturing, and the
    // lookup lambda reads it only when it is called.
    QString converter_ = QStringLiteral(NCONVERT_PATH);
    // Counts calls to the lookup, so a test can show that a failed save never looks for the
    // converter.
    int converterLookups_ = 0;
    // Members are built in declaration order, so the canvas, report and converter_ that the
    // exporter's arguments use already exist here.
    ScreenshotExporter exporter_{window_.canvas, report_,
                                 ScreenshotEnvironment{[] { return k22March2021; },
                                                       [this] {
                                                           ++converterLookups_;
                                                           return converter_;
                                                       }}};
};

TEST_F(ScreenshotExport, CaptureBecomesAPngOfTheCanvasInnerSize) {
    const QString prefix = QString::fromStdString(Prefix());
    exporter_.TakeScreenshot(window_.area, prefix.toStdString());
    // Two statuses: the bitmap save, then the conversion outcome.
    ASSERT_TRUE(WaitForStatuses(2));

    EXPECT_EQ(report_.statuses, QStringList({prefix + "sel2_22032021.bmp saved",
                                             prefix + "sel2_22032021.png converted and saved"}));
    EXPECT_TRUE(report_.messages.empty());
    // After a successful conversion the bitmap is gone.
    EXPECT_FALSE(QFileInfo::exists(prefix + "sel2_22032021.bmp"));
    const QImage png(prefix + "sel2_22032021.png");
    // 200 x 150 less the canvas border of 2 pixels on each side
    EXPECT_EQ(png.size(), QSize(196, 146));
    EXPECT_EQ(png.pixelColor(0, 0), QColor(Qt::blue));  // the hidden canvas is not drawn
    EXPECT_EQ(png.pixelColor(59, 39), QColor(Qt::blue));
    // The panel covers 0..59 by 0..39, so its last pixel and the first pixel outside it show that
    // the picture starts at the area's top left corner.
    EXPECT_EQ(png.pixelColor(60, 40), QColor(Qt::red));
    EXPECT_EQ(png.pixelColor(195, 145), QColor(Qt::red));
}

TEST_F(ScreenshotExport, CanvasStaysHidden) {
    EXPECT_FALSE(window_.canvas->isVisible());
    exporter_.TakeScreenshot(window_.area, Prefix());
    EXPECT_FALSE(window_.canvas->isVisible());
    // Lets the pending conversion finish before the fixture is torn down; the result is not
    // needed.
    WaitForStatuses(2);
}

TEST_F(ScreenshotExport, EarlierScreenshotOfTheDayIsNeverReplaced) {
    const QString prefix = QString::fromStdString(Prefix());
    // A PNG alone already holds the day's name, and both the bitmap and the PNG move to _2.
    QFile earlier(prefix + "sel2_22032021.png");
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    exporter_.TakeScreenshot(window_.area, prefix.toStdString());
    ASSERT_TRUE(WaitForStatuses(2));
    EXPECT_EQ(report_.statuses, QStringList({prefix + "sel2_22032021_2.bmp saved",
                                             prefix + "sel2_22032021_2.png converted and saved"}));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier");
}

// A link planted in a shared folder under the day's name, pointing where the screenshot
// should not go, is passed over like any file of that name.
TEST_F(ScreenshotExport, LinkUnderTheDaysNameIsNotFollowed) {
    const QString prefix = QString::fromStdString(Prefix(QStringLiteral("shared")));
    const QString target = folder_.filePath(QStringLiteral("planted.bmp"));
    // The link points at a file that does not exist, so writing through it would create
    // planted.bmp.
    ASSERT_TRUE(QFile::link(target, prefix + "sel2_22032021.bmp"));

    exporter_.TakeScreenshot(window_.area, prefix.toStdString());
    ASSERT_TRUE(WaitForStatuses(2));

    EXPECT_EQ(report_.statuses, QStringList({prefix + "sel2_22032021_2.bmp saved",
                                             prefix + "sel2_22032021_2.png converted and saved"}));
    EXPECT_FALSE(QFileInfo::exists(target));
    // The link is left in place, still pointing at its target.
    EXPECT_EQ(QFileInfo(prefix + "sel2_22032021.bmp").symLinkTarget(), target);
}

TEST_F(ScreenshotExport, SecondCaptureDuringAConversionReportsOnItsOwn) {
    const QString prefix = QString::fromStdString(Prefix());
    exporter_.TakeScreenshot(window_.area, prefix.toStdString());
    // The second capture starts while the first conversion may still be running.
    exporter_.TakeScreenshot(window_.area, prefix.toStdString());
    ASSERT_TRUE(WaitForStatuses(4));

    EXPECT_EQ(report_.statuses.mid(0, 2), QStringList({prefix + "sel2_22032021.bmp saved",
                                                       prefix + "sel2_22032021_2.bmp saved"}));
    // Saves are reported in call order, but the two conversions may finish in either order, so
    // their statuses are sorted first.
    QStringList outcomes = report_.statuses.mid(2);
    outcomes.sort();
    EXPECT_EQ(outcomes, QStringList({prefix + "sel2_22032021.png converted and saved",
                                     prefix + "sel2_22032021_2.png converted and saved"}));
    EXPECT_TRUE(QFileInfo::exists(prefix + "sel2_22032021.png"));
    EXPECT_TRUE(QFileInfo::exists(prefix + "sel2_22032021_2.png"));
}

TEST_F(ScreenshotExport, PathWithSpacesQuotesAndSemicolonsReachesTheConverterWhole) {
    // Spaces, quotes, a semicolon, $( ) and & all sit in the folder name. The PNG appears only if
    // the converter gets the path as one argument.
    const QString prefix =
        QString::fromStdString(Prefix(QStringLiteral("my shots; \"q\" 'x' $(id) & more")));
    exporter_.TakeScreenshot(window_.area, prefix.toStdString());
    ASSERT_TRUE(WaitForStatuses(2));

    EXPECT_EQ(report_.statuses[1], prefix + "sel2_22032021.png converted and saved");
    EXPECT_TRUE(QFileInfo::exists(prefix + "sel2_22032021.png"));
    EXPECT_FALSE(QFileInfo::exists(prefix + "sel2_22032021.bmp"));
}

TEST_F(ScreenshotExport, MissingConverterShowsTheMessageOncePerCapture) {
    converter_.clear();
    const QString prefix = QString::fromStdString(Prefix());
    exporter_.TakeScreenshot(window_.area, prefix.toStdString());
    exporter_.TakeScreenshot(window_.area, prefix.toStdString());
    // Nothing more is expected, and absence cannot be waited for, so the test waits a fixed time.
    QTest::qWait(200);  // nothing more may arrive

    EXPECT_EQ(report_.statuses, QStringList({prefix + "sel2_22032021.bmp saved",
                                             prefix + "sel2_22032021_2.bmp saved"}));
    ASSERT_EQ(report_.messages.size(), 2u);
    for (const ShownMessage& message : report_.messages) {
        EXPECT_EQ(message.icon, QMessageBox::Information);
        EXPECT_EQ(message.title, "Error");
        EXPECT_EQ(message.text, "nconvert.exe not found");
    }
    // Without a converter the bitmap stays, at the canvas inner size.
    EXPECT_EQ(QImage(prefix + "sel2_22032021.bmp").size(), QSize(196, 146));
    EXPECT_TRUE(QFileInfo::exists(prefix + "sel2_22032021_2.bmp"));
}

TEST_F(ScreenshotExport, ConverterThatCannotStartShowsTheMessage) {
    // An empty file without execute permission cannot be started.
    converter_ = folder_.filePath("nconvert");  // there, but not executable
    QFile notAProgram(converter_);
    ASSERT_TRUE(notAProgram.open(QIODevice::WriteOnly));
    notAProgram.close();
    const QString prefix = QString::fromStdString(Prefix(QStringLiteral("shots")));

    exporter_.TakeScreenshot(window_.area, prefix.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !report_.messages.empty(); }, kWaitMs));
    // The extra wait would catch a second message or a late status.
    QTest::qWait(200);

    ASSERT_EQ(report_.messages.size(), 1u);
    EXPECT_EQ(report_.messages[0].text, "nconvert.exe not found");
    EXPECT_EQ(report_.statuses, QStringList({prefix + "sel2_22032021.bmp saved"}));
    EXPECT_TRUE(QFileInfo::exists(prefix + "sel2_22032021.bmp"));
}

class FailingConverter : public ScreenshotExport,
                         public testing::WithParamInterface<const char*> {};

TEST_P(FailingConverter, IsReportedAndTheBitmapStays) {
    // Resolves the system's own false and true programs to full paths.
    converter_ = QStandardPaths::findExecutable(GetParam());
    ASSERT_FALSE(converter_.isEmpty());
    const QString prefix = QString::fromStdString(Prefix());
    exporter_.TakeScreenshot(window_.area, prefix.toStdString());
    ASSERT_TRUE(WaitForStatuses(2));

    EXPECT_EQ(report_.statuses[1],
              prefix + "sel2_22032021.bmp saved, but the PNG conversion failed");
    EXPECT_TRUE(report_.messages.empty());
    EXPECT_TRUE(QFileInfo::exists(prefix + "sel2_22032021.bmp"));
}

// "false" ends with status 1; "true" ends with 0 but leaves no PNG.
INSTANTIATE_TEST_SUITE_P(Programs, FailingConverter, testing::Values("false", "true"));

class UnwritableFolder : public ScreenshotExport,
                         public testing::WithParamInterface<const char*> {};

TEST_P(UnwritableFolder, ShowsAWarningAndStartsNoConverter) {
    // A plain file where a folder is needed makes "plain file/below" impossible to create.
    QFile plainFile(folder_.filePath("plain file"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    const QString bitmap = QString::fromStdString(Prefix(GetParam(), false)) + "sel2_22032021.bmp";

    exporter_.TakeScreenshot(window_.area, Prefix(GetParam(), false));
    // Nothing should follow the failed save, so a short fixed wait is enough.
    QTest::qWait(100);

    EXPECT_EQ(report_.statuses, QStringList({bitmap + " could not be saved"}));
    ASSERT_EQ(report_.messages.size(), 1u);
    EXPECT_EQ(report_.messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(report_.messages[0].title, "Error");
    EXPECT_TRUE(
        report_.messages[0].text.startsWith("The screenshot " + bitmap + " could not be saved:\n"));
    // The system's reason must follow the colon and line break.
    EXPECT_GT(report_.messages[0].text.size(),
              ("The screenshot " + bitmap + " could not be saved:\n").size());
    // A failed save must end before any converter lookup.
    EXPECT_EQ(converterLookups_, 0);
    EXPECT_FALSE(QFileInfo::exists(bitmap));
}

INSTANTIATE_TEST_SUITE_P(Folders, UnwritableFolder,
                         testing::Values("missing folder", "plain file/below"));

}  // namespace
}  // namespace selvano
