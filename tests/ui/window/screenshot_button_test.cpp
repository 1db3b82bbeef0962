// The screenshot button of the real main window, with the settings file and the converter
// of a program folder made for each test.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "environment_window_fixture.h"

namespace selvano {
namespace {

// Upper bound of 20 seconds on each wait; a wait ends as soon as its condition holds.
constexpr int kWaitMs = 20000;

// Each test gets its own temporary program folder, an optional conf.ini and a converter path; the
// window itself comes from EnvironmentWindowTest::OpenWindow.
class ScreenshotButtonTest : public EnvironmentWindowTest {
  protected:
    // Opens the window as if the program lived in a fresh folder holding conf.ini.
    void Open(const QByteArray& confIni, bool withConverter = true) {
        ASSERT_TRUE(programFolder_.isValid());
        // A null QByteArray means no conf.ini at all, whereas an empty one would still write an
        // empty file.
        if (!confIni.isNull()) {
            QFile file(programFolder_.filePath(QStringLiteral("conf.ini")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(confIni);
        }
        // The date source is fixed so that screenshot file names are predictable, and the
        // converter path is empty without a converter. The program folder is marked writable, so
        // screenshots land there unless conf.ini names another folder.
        ProgramEnvironment environment{
            ProgramFolderPaths(programFolder_.path().toStdString(), '/'),
            {[] {
                 return CalendarDate{2021, 3, 22};
             },
             [withConverter] { return withConverter ? QStringLiteral(NCONVERT_PATH) : QString(); }},
            UserPlaces{},
            true};
        OpenWindow(environment);
        // Fills the input box with fixed text before any click; its content is not checked here.
        Text8()->setPlainText(QStringLiteral("SEL01C9868C0001E25E00031F"));
    }

    QPlainTextEdit* Text8() const {
        return form->findChild<QPlainTextEdit*>(QStringLiteral("Text8"));
    }
    QPushButton* Command1() const {
        return form->findChild<QPushButton*>(QStringLiteral("Command1"));
    }
    // The status line's whole message: a long one shows shortened, and whole in its tooltip.
    QString Label1() const {
        const auto* label = form->findChild<QLabel*>(QStringLiteral("Label1"));
        return label->toolTip().isEmpty() ? label->text() : label->toolTip();
    }
    QString InFolder(const QString& name) const { return programFolder_.filePath(name); }

    QTemporaryDir programFolder_;
};

TEST_F(ScreenshotButtonTest, ClickLeavesAPngOfTheInnerAreaAndTellsEachStep) {
    Open(QByteArray());
    const QString bitmap = InFolder(QStringLiteral("sel2_22032021.bmp"));
    const QString png = InFolder(QStringLiteral("sel2_22032021.png"));
    EXPECT_EQ(state.ImagePath, programFolder_.path() + QStringLiteral("/"));

    QTest::mouseClick(Command1(), Qt::LeftButton);
    // The bitmap message is already set when the click returns. Conversion then finishes on its
    // own, and the wait ends once that message is replaced.
    EXPECT_EQ(Label1(), bitmap + QStringLiteral(" saved"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Label1() != bitmap + QStringLiteral(" saved"); }, kWaitMs));
    EXPECT_EQ(Label1(), png + QStringLiteral(" converted and saved"));
    // A successful conversion deletes the bitmap, leaving only the PNG.
    EXPECT_FALSE(QFile::exists(bitmap));

    // The canvas spans the inner area below the menu bar, less its border on each side.
    const QWidget* inner = form->centralWidget();
    const QImage image(png);
    const auto* canvas = form->findChild<QWidget*>(QStringLiteral("Picture2"));
    // The border is half the gap between the canvas width and its contents width; a 2-pixel frame,
    // for example, makes the PNG 4 pixels narrower and shorter than the central widget.
    const int border = (canvas->width() - canvas->contentsRect().width()) / 2;
    EXPECT_GT(border, 0);
    EXPECT_EQ(image.width(), inner->width() - 2 * border);
    EXPECT_EQ(image.height(), inner->height() - 2 * border);
    EXPECT_TRUE(messageBoxes.shown.empty());
    // The canvas is not left visible after the capture.
    EXPECT_FALSE(canvas->isVisible());
}

// Each click without a converter shows its own information box and keeps its bitmap; a second shot
// on the same date gets a _2 suffix instead of overwriting the first.
TEST_F(ScreenshotButtonTest, WithoutConverterEachClickShowsTheMessageAndKeepsTheBitmap) {
    Open(QByteArray(), /*withConverter=*/false);
    QTest::mouseClick(Command1(), Qt::LeftButton);
    QTest::mouseClick(Command1(), Qt::LeftButton);
    ASSERT_EQ(messageBoxes.shown.size(), 2u);
    for (const auto& box : messageBoxes.shown) {
        EXPECT_EQ(box.icon, QStringLiteral("information"));
        EXPECT_EQ(box.title, QStringLiteral("Error"));
        EXPECT_EQ(box.text, QStringLiteral("nconvert.exe not found"));
    }
    // The second screenshot of the day does not replace the first.
    EXPECT_TRUE(QFile::exists(InFolder(QStringLiteral("sel2_22032021.bmp"))));
    EXPECT_EQ(Label1(), InFolder(QStringLiteral("sel2_22032021_2.bmp")) + QStringLiteral(" saved"));
}

TEST_F(ScreenshotButtonTest, SettingsFileChoosesTheFolderKeepingItsCase) {
    // The folder name holds a space, a semicolon and quotes, and must be taken whole; lowercase
    // keys, spaces around =, a comment line and CRLF endings are accepted, and the path keeps its
    // case.
    ASSERT_TRUE(QDir(programFolder_.path()).mkpath(QStringLiteral("Sat Pics; \"B\"")));
    const QString folder = InFolder(QStringLiteral("Sat Pics; \"B\"/"));
    Open("# screenshots\r\nimage_path = " + folder.toUtf8() + "\r\nscreenshot = yes\r\n");
    EXPECT_EQ(state.ImagePath, folder);
    ASSERT_TRUE(Command1()->isVisible());
    QTest::mouseClick(Command1(), Qt::LeftButton);
    const QString png = folder + QStringLiteral("sel2_22032021.png");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Label1().endsWith(QStringLiteral("converted and saved")); }, kWaitMs));
    EXPECT_EQ(Label1(), png + QStringLiteral(" converted and saved"));
    EXPECT_TRUE(QFile::exists(png));
}

TEST_F(ScreenshotButtonTest, SettingsFileCanHideTheButton) {
    // When a key is given twice the later value wins, so the button ends up hidden.
    Open("SCREENSHOT=YES\nSCREENSHOT=NO\n");
    EXPECT_FALSE(Command1()->isVisible());
}

// A pipe would hold up the start until something writes to it.
TEST_F(ScreenshotButtonTest, SettingsFileThatIsAPipeIsToldAndTheDefaultsStay) {
    ASSERT_TRUE(programFolder_.isValid());
    const QString confIni = InFolder(QStringLiteral("conf.ini"));
    // mkfifo turns conf.ini into a named pipe. The window reports that it is not a regular file
    // and keeps the default folder and button.
    ASSERT_EQ(::mkfifo(QFile::encodeName(confIni).constData(), 0600), 0);
    Open(QByteArray());
    EXPECT_EQ(Label1(),
              confIni + QStringLiteral(" is not a regular file; the default settings apply"));
    EXPECT_EQ(state.ImagePath, programFolder_.path() + QStringLiteral("/"));
    EXPECT_TRUE(Command1()->isVisible());
}

TEST_F(ScreenshotButtonTest, BitmapThatCannotBeWrittenIsToldAndNothingIsConverted) {
    // IMAGE_PATH names a folder that is never created, so writing the bitmap fails; the status
    // line and a single warning box both name the bitmap's path.
    const QString folder = InFolder(QStringLiteral("missing/"));
    Open("IMAGE_PATH=" + folder.toUtf8() + "\n");
    QTest::mouseClick(Command1(), Qt::LeftButton);
    const QString bitmap = folder + QStringLiteral("sel2_22032021.bmp");
    EXPECT_EQ(Label1(), bitmap + QStringLiteral(" could not be saved"));
    ASSERT_EQ(messageBoxes.shown.size(), 1u);
    EXPECT_EQ(messageBoxes.shown[0].icon, QStringLiteral("warning"));
    EXPECT_EQ(messageBoxes.shown[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(messageBoxes.shown[0].text.contains(bitmap));
}

}  // namespace
}  // namespace selvano
