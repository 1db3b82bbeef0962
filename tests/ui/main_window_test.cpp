/*
 * Checks the main decoder window that the shared fixture builds: control states, titles and
 * tooltips at start, geometry converted from layout twips, tab order, menus and their keys, the
 * about window's life, ending the program, the frame cap and opening beacon logs. Tests that must
 * see the program end post their action with a zero-delay timer and then run the event loop
 * through RunUntilTheProgramEnds, so the action happens inside that loop. The fixture's
 * message-box recorder and state let tests read results without showing dialogs.
 */
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <fstream>

#include "beacon_lines.h"
#include "form1_fixture.h"
#include "ui/window/info_window.h"

namespace selvano {
namespace {

using MainWindow = Form1Test;

// Looks up an action by object name anywhere under the form; a missing one is recorded as a test
// failure that names it, and the pointer is still returned as found.
QAction* Action(const QWidget& form, const char* name) {
    auto* action = form.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
}

// Collects every top-level widget that is an Info, so tests can count how many about windows exist
// at once.
std::vector<Info*> AboutWindows() {
    std::vector<Info*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* info = qobject_cast<Info*>(window)) {
            windows.push_back(info);
        }
    }
    return windows;
}

// Runs the event loop until the program ends, or fails after a generous limit.
int RunUntilTheProgramEnds() {
    // The limit is a local timer, so it stops when the function returns; a hang makes exec return
    // 99 instead of the 0 the tests expect.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    limit.start(10000);
    return QApplication::exec();
}

TEST_F(MainWindow, OpensWithEveryControlInItsStartState) {
    EXPECT_EQ(form.windowTitle(), "SELVANO-II CW Telemetry Decoder (QQ0QQ)");
    EXPECT_TRUE(Text8()->toPlainText().isEmpty());
    EXPECT_TRUE(Text8()->isEnabled() && !Text8()->isReadOnly());
    EXPECT_EQ(Control<QGroupBox>("Frame2")->title(), "Telemetry");
    EXPECT_TRUE(Frame1()->title().isEmpty());
    EXPECT_EQ(MSChart1()->toolTip(), "graphical value");
    const auto* command1 = Control<QPushButton>("Command1");
    EXPECT_TRUE(command1->isVisible());
    EXPECT_EQ(command1->text(), "S");
    EXPECT_TRUE(Label1()->text().isEmpty());
    EXPECT_TRUE(Text2()->text().isEmpty());
    EXPECT_TRUE(Text2()->isReadOnly());
    EXPECT_FALSE(HScroll1()->isEnabled());
    EXPECT_EQ(HScroll1()->minimum(), 1);
    EXPECT_EQ(HScroll1()->value(), 1);
    // Nine option and value pairs, indices 0 to 8; each option starts unchecked and each value box
    // is read-only.
    for (int k = 0; k < 9; ++k) {
        EXPECT_FALSE(Option1(k)->isChecked()) << k;
        EXPECT_TRUE(Text1(k)->isReadOnly()) << k;
    }
}

// One expected control position: the control's object name and its layout rectangle in twips.
struct Place {
    const char* control;
    QRect twips;  // left, top, width, height as the layout gives them
};

// Lets googletest print each parameter by control name rather than as raw bytes.
void PrintTo(const Place& place, std::ostream* os) {
    *os << place.control;
}

class ControlPlaces : public Form1Test, public testing::WithParamInterface<Place> {};

// Fifteen twips to the pixel.
TEST_P(ControlPlaces, AreTheLayoutsTwipsInPixels) {
    const Place& place = GetParam();
    const QRect& t = place.twips;
    // Integer division truncates, e.g. Text8's {120, 0, 8295, 1335} becomes QRect(8, 0, 553, 89).
    EXPECT_EQ(Control<QWidget>(QString::fromLatin1(place.control))->geometry(),
              QRect(t.x() / 15, t.y() / 15, t.width() / 15, t.height() / 15));
}

// One test instance per listed control; Option1_1's 1935 by 255 twips gives a 129 by 17 pixel box.
INSTANTIATE_TEST_SUITE_P(Form1, ControlPlaces,
                         testing::Values(Place{"Text8", {120, 0, 8295, 1335}},
                                         Place{"Frame2", {120, 1440, 8295, 1695}},
                                         Place{"Option1_1", {4200, 360, 1935, 255}},
                                         Place{"Text1_4", {2040, 1080, 855, 285}},
                                         Place{"Text1_8", {6480, 1320, 855, 285}},
                                         Place{"Label2_0", {7200, 600, 375, 255}},
                                         Place{"Label2_5", {3000, 1320, 375, 255}},
                                         Place{"Frame1", {120, 3240, 8295, 4335}},
                                         Place{"MSChart1", {120, 240, 8055, 3975}},
                                         Place{"Command1", {120, 7680, 495, 255}},
                                         Place{"HScroll1", {7320, 7680, 1095, 375}}));

// The layout's position box (6600, 7680, 615, 285) is too narrow for "#300 / 300" in any
// legible face; it grows to the left only, and the status line beside it (720, 7680, 5775,
// 255) gives up that width, keeping the layout's gap between them.
TEST_F(MainWindow, ThePositionBoxGrowsOnlyIntoTheStatusLine) {
    const QRect box = Text2()->geometry();
    const QRect line = Label1()->geometry();
    // The right edge stays at (6600 + 615) / 15 = 481 pixels, whatever width the box takes.
    EXPECT_EQ(box.x() + box.width(), (6600 + 615) / 15);
    EXPECT_EQ(box.y(), 7680 / 15);
    EXPECT_EQ(box.height(), 285 / 15);
    EXPECT_GE(box.width(), 615 / 15);
    EXPECT_EQ(line.topLeft(), QPoint(720 / 15, 7680 / 15));
    EXPECT_EQ(line.height(), 255 / 15);
    // The gap is (6600 - 720 - 5775) / 15 = 105 / 15 = 7 pixels between the line's right edge and
    // the box's left edge.
    EXPECT_EQ(box.x() - (line.x() + line.width()), (6600 - 720 - 5775) / 15);
}

TEST_F(MainWindow, TabVisitsTheControlsInTheLayoutsOrder) {
    // Twenty-three controls in all: these eight, six text and option pairs for 2 to 7, then three
    // more.
    QStringList expected = {"Text2",   "MSChart1", "HScroll1", "Option1_0",
                            "Text1_0", "Text8",    "Text1_1",  "Option1_1"};
    for (int k = 2; k <= 7; ++k) {
        expected << QStringLiteral("Text1_%1").arg(k) << QStringLiteral("Option1_%1").arg(k);
    }
    expected << "Command1"
             << "Option1_8"
             << "Text1_8";

    QStringList visited;
    const QWidget* first = Text2();
    const QWidget* widget = first;
    // Qt's focus chain is circular, so walking nextInFocusChain from Text2 ends back at Text2.
    do {
        if (widget->focusPolicy() & Qt::TabFocus) {
            visited << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != first);
    // Drops controls outside the expected list (labels, frames, the canvas), keeping only the
    // relative order of the ones checked.
    visited.erase(std::remove_if(visited.begin(), visited.end(),
                                 [&](const QString& name) { return !expected.contains(name); }),
                  visited.end());
    EXPECT_EQ(visited, expected);
}

TEST_F(MainWindow, HasAFixedInnerAreaAndNoMaximizeButton) {
    const QWidget* inner = form.centralWidget();
    // 8565 by 8160 twips gives 571 by 544 pixels.
    EXPECT_EQ(inner->size(), QSize(8565 / 15, 8160 / 15));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

TEST_F(MainWindow, StartUpSetsThePathsBesideTheProgram) {
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // Both paths use native separators; the image path ends with a separator so file names can be
    // appended directly.
    EXPECT_EQ(state.ImagePath, folder + QDir::separator());
    EXPECT_EQ(state.ConfigPath, folder + QDir::separator() + "conf.ini");
}

TEST_F(MainWindow, CanvasSpansTheInnerAreaButNeverShowsOrCoversAControl) {
    auto* canvas = Control<QWidget>("Picture2");
    const QWidget* inner = form.centralWidget();
    EXPECT_EQ(canvas->geometry(), QRect(QPoint(0, 0), inner->size()));
    EXPECT_FALSE(canvas->isVisible());
    for (const char* name :
         {"Text8", "Text1_0", "Option1_4", "MSChart1", "Command1", "Text2", "HScroll1"}) {
        const QWidget* control = Control<QWidget>(QString::fromLatin1(name));
        // Maps each control's centre into the inner area's coordinates, since childAt takes
        // coordinates of the widget it is called on.
        const QPoint middle = control->mapTo(inner, control->rect().center());
        // childAt gives the topmost child at the point, so the canvas must not be what sits over
        // any control's middle.
        EXPECT_NE(inner->childAt(middle), canvas) << name;
    }
}

TEST_F(MainWindow, MenusCarryTheirCaptionsWithKeysToOpenThem) {
    auto* file = Control<QMenu>("MnuFile");
    EXPECT_EQ(file->title(), "&File");
    QAction* exit = Action(form, "MenuFileExit");
    EXPECT_EQ(exit->text(), "E&xit");
    EXPECT_TRUE(file->actions().contains(exit));
    QAction* info = Action(form, "MnuInfo");
    EXPECT_EQ(info->text(), "&Info");
    EXPECT_EQ(info->menu(), nullptr);
    EXPECT_EQ(form.menuBar()->actions(), (QList<QAction*>{file->menuAction(), info}));
    EXPECT_EQ(exit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_TRUE(info->shortcut().isEmpty());
    // Within a menu, each item's key is its own.
    for (const QList<QAction*>& items : {form.menuBar()->actions(), file->actions()}) {
        QList<QChar> keys;
        for (const QAction* item : items) {
            // A submenu's entry shows its menu title, so the key comes from that title, e.g.
            // "&File" gives f.
            const QString text = item->menu() != nullptr ? item->menu()->title() : item->text();
            const qsizetype marker = text.indexOf(u'&');
            if (item->isSeparator()) {
                continue;
            }
            ASSERT_GE(marker, 0) << text.toStdString();
            // Lower-cased so that keys differing only in case count as duplicates, e.g. "E&xit"
            // gives x.
            const QChar key = text.at(marker + 1).toLower();
            EXPECT_FALSE(keys.contains(key)) << text.toStdString();
            keys << key;
        }
    }
}

TEST_F(MainWindow, AltFOpensTheFileMenuInsteadOfTypingIntoTheText) {
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    Text8()->setFocus();
    QMenu* file = Control<QMenu>("MnuFile");
    bool opened = false;
    // The menu is closed from a zero-delay timer once it is about to show, so the test never stays
    // in an open popup.
    QObject::connect(file, &QMenu::aboutToShow, file, [&] {
        opened = true;
        QTimer::singleShot(0, file, &QMenu::close);
    });
    QTest::keyClick(Text8(), Qt::Key_F, Qt::AltModifier);
    // Delivers the events posted by the key press so the menu opens before the checks run.
    QCoreApplication::processEvents();
    // An empty text proves the F key went to the menu and was not typed into the beacon text.
    EXPECT_TRUE(Text8()->toPlainText().isEmpty());
    EXPECT_TRUE(opened);
}

TEST_F(MainWindow, CtrlQEndsTheProgram) {
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The key press is posted so it runs inside the loop started below; QCoreApplication::exit
    // does nothing while no event loop is running.
    QTimer::singleShot(0, &form,
                       [this] { QTest::keyClick(Text8(), Qt::Key_Q, Qt::ControlModifier); });
    EXPECT_EQ(RunUntilTheProgramEnds(), 0);
}

TEST_F(MainWindow, ValueBoxesAndTheScreenshotButtonAreNamedForScreenReaders) {
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(Text1(k)->accessibleName(), Option1(k)->text()) << k;
        EXPECT_FALSE(Text1(k)->accessibleName().isEmpty()) << k;
    }
    const auto* command1 = Control<QPushButton>("Command1");
    EXPECT_EQ(command1->accessibleName(), "Save screenshot");
    EXPECT_EQ(command1->toolTip(), "Save a picture of the window (a PNG file)");
    EXPECT_EQ(Text2()->accessibleName(), "Frame position");
    EXPECT_EQ(Text8()->accessibleName(), "Beacon text");
}

TEST_F(MainWindow, OpensInTheMiddleOfTheScreen) {
    EXPECT_EQ(form.frameGeometry().center(), form.screen()->availableGeometry().center());
}

TEST_F(MainWindow, InfoTwiceLeavesOneAboutWindow) {
    // The second trigger must reuse or replace the first window, never add another.
    Action(form, "MnuInfo")->trigger();
    Action(form, "MnuInfo")->trigger();
    ASSERT_EQ(AboutWindows().size(), 1u);
    EXPECT_TRUE(AboutWindows().front()->isVisible());
    // A parentless about window is a top-level window of its own.
    EXPECT_EQ(AboutWindows().front()->parentWidget(), nullptr);
}

TEST_F(MainWindow, ClosedAboutWindowIsDestroyedAndInfoCreatesItAgain) {
    Action(form, "MnuInfo")->trigger();
    QPointer<Info> first = AboutWindows().front();
    first->close();
    // Runs the pending deferred deletions now, so a window deleted on close is gone before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    Action(form, "MnuInfo")->trigger();
    ASSERT_EQ(AboutWindows().size(), 1u);
    EXPECT_TRUE(AboutWindows().front()->isVisible());
}

TEST_F(MainWindow, ExitClosesTheAboutWindowAndEndsTheProgram) {
    Action(form, "MnuInfo")->trigger();
    QPointer<Info> info = AboutWindows().front();
    // Posted so Exit fires inside the loop, letting the program end with code 0.
    QTimer::singleShot(0, &form, [this] { Action(form, "MenuFileExit")->trigger(); });
    EXPECT_EQ(RunUntilTheProgramEnds(), 0);
    // A null QPointer shows the about window was destroyed along with the program's end.
    EXPECT_TRUE(info.isNull());
}

TEST_F(MainWindow, CloseBoxLeavesTheAboutWindowOpenUntilItIsClosedToo) {
    Action(form, "MnuInfo")->trigger();
    QPointer<Info> info = AboutWindows().front();
    bool aboutOpenAfterMainClosed = false;
    QTimer::singleShot(0, &form, [&] {
        form.close();
        // Runs only if closing the main window did not end the program.
        QTimer::singleShot(0, info, [&] {
            aboutOpenAfterMainClosed = !form.isVisible() && info->isVisible();
            info->close();
        });
    });
    EXPECT_EQ(RunUntilTheProgramEnds(), 0);
    EXPECT_TRUE(aboutOpenAfterMainClosed);
}

TEST_F(MainWindow, MoreThanThreeHundredFramesAreNotedUntilTheTextFitsAgain) {
    // 301 frames are capped to 300; the status line names both counts and the position box shows
    // the first frame.
    SetText8(TextOf(CountedFrames(301)));
    EXPECT_EQ(state.telemetry.FrameCount, 300);
    EXPECT_EQ(Label1()->text(), "Only the first 300 of 301 frames are shown");
    EXPECT_EQ(Text2()->text(), "#1 / 300");

    // Once the text holds 300 frames or fewer, the note is cleared.
    SetText8(TextOf(CountedFrames(300)));
    EXPECT_TRUE(Label1()->text().isEmpty());
}

TEST_F(MainWindow, OpensABeaconLogDecoded) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("pass.txt");
    // A header line and two frames, each ended by CRLF, written in binary so the line ends stay as
    // given.
    std::ofstream(path.toStdString(), std::ios::binary) << "de SELVANO2 hk\r\n"
                                                        << FrameWithCounter(7) << "\r\n"
                                                        << FrameWithCounter(8) << "\r\n";
    form.OpenBeaconLog(path);
    EXPECT_TRUE(messageBoxes.shown.empty());
    // Three lines ended by line breaks plus the empty block after the last break give four blocks.
    EXPECT_EQ(Text8()->blockCount(), 4);
    EXPECT_EQ(state.telemetry.FrameCount, 2);
    EXPECT_EQ(Text2()->text(), "#1 / 2");
    // The ninth value box shows the counter of frame #1, the one with counter 7.
    EXPECT_EQ(Text1(8)->text(), "7");
}

TEST_F(MainWindow, AnUnreadableBeaconLogIsNamedInAMessageBox) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Tries a file that does not exist and a path that is a folder; each must raise exactly one
    // warning.
    for (const QString& path : {folder.filePath("missing.txt"), folder.path()}) {
        messageBoxes.shown.clear();
        form.OpenBeaconLog(path);
        ASSERT_EQ(messageBoxes.shown.size(), 1u) << path.toStdString();
        const auto& box = messageBoxes.shown.front();
        EXPECT_EQ(box.icon, "warning");
        EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(path))) << box.text.toStdString();
        // The reason must match the path: "No such file" for the missing file, a mention of a
        // directory for the folder.
        EXPECT_TRUE(box.text.contains(path.endsWith("missing.txt") ? "No such file" : "directory"))
            << box.text.toStdString();
        // A failed open leaves the text and the frame count untouched.
        EXPECT_TRUE(Text8()->toPlainText().isEmpty());
        EXPECT_EQ(state.telemetry.FrameCount, 0);
    }
}

}  // namespace
}  // namespace selvano
