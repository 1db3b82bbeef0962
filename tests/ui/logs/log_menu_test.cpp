/*
 * Checks the File menu and the log commands in it. The fixture pushes the path the fake file
 * dialog will answer before it triggers an action, and an action triggered with nothing queued
 * acts as a cancelled dialog. fileDialogs.shown records each dialog's title and start folder, and
 * messageBoxes.shown records each warning. The tests cover the menu's order, texts, shortcut and
 * check states; Open replacing the input box with a log and landing on its first frame; the window
 * title; cancel and read-failure paths; and the start folder each dialog is given.
 */
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBlock>

#include "beacon_lines.h"
#include "form1_fixture.h"
#include "test_files.h"

namespace selvano {
namespace {

class LogMenu : public Form1Test {
  protected:
    LogMenu() { EXPECT_TRUE(folder.isValid()); }

    // The action's name comes in as a C string and is converted with fromLatin1 for the Control
    // lookup.
    QAction* Item(const char* name) const { return Control<QAction>(QString::fromLatin1(name)); }

    // The operator chooses File > Open... and picks path in the dialog.
    void ChooseToOpen(const QString& path) {
        // The answer has to be queued before trigger, because the dialog is asked while the
        // action's handler runs.
        fileDialogs.answers.push_back(path);
        Item("MenuFileOpen")->trigger();
    }

    QTemporaryDir folder;
};

TEST_F(LogMenu, FileMenuHoldsTheLogCommandsAboveExit) {
    const QList<QAction*> items = Control<QMenu>("MnuFile")->actions();
    // Twelve entries: nine actions, the Open Recent submenu between them, then a separator and
    // Exit, so Exit stays last below every log command.
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[0], Item("MenuFileOpen"));
    // A submenu appears in its parent's action list through its menuAction, so the submenu is
    // compared through that.
    EXPECT_EQ(items[1], Control<QMenu>("MenuFileRecent")->menuAction());
    EXPECT_EQ(items[2], Item("MenuFileOpenRecording"));
    EXPECT_EQ(items[3], Item("MenuFileFollow"));
    EXPECT_EQ(items[4], Item("MenuFileListen"));
    EXPECT_EQ(items[5], Item("MenuFileListenDuringPasses"));
    EXPECT_EQ(items[6], Item("MenuFileExportCsv"));
    EXPECT_EQ(items[7], Item("MenuFileSharing"));
    EXPECT_EQ(items[8], Item("MenuFileArchive"));
    EXPECT_EQ(items[9], Item("MenuFileHistory"));
    EXPECT_TRUE(items[10]->isSeparator());
    EXPECT_EQ(items[11], Item("MenuFileExit"));
    EXPECT_EQ(items[0]->text(), "&Open...");
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(items[1]->text(), "Open &Recent");
    EXPECT_EQ(items[2]->text(), "Open re&cording...");
    EXPECT_EQ(items[3]->text(), "&Follow log...");
    // Follow and Listen are checkable and start unchecked; a check state of true is used elsewhere
    // to mean that the activity is running.
    EXPECT_TRUE(items[3]->isCheckable());
    EXPECT_FALSE(items[3]->isChecked());
    EXPECT_EQ(items[4]->text(), "&Listen...");
    EXPECT_TRUE(items[4]->isCheckable());
    EXPECT_FALSE(items[4]->isChecked());
    EXPECT_EQ(items[5]->text(), "Listen during &passes");
    EXPECT_TRUE(items[5]->isCheckable());
    EXPECT_EQ(items[6]->text(), "&Export CSV...");
    EXPECT_EQ(items[7]->text(), "S&haring...");
}

TEST_F(LogMenu, OpenReplacesTheTextWithTheChosenLog) {
    SetText8(TextOf(CountedFrames(5)));
    const QString path = folder.filePath("pass.txt");
    WriteFile(path, TextOf({"de SELVANO2 hk", FrameWithCounter(7), FrameWithCounter(8)}));
    ChooseToOpen(path);

    ASSERT_EQ(fileDialogs.shown.size(), 1u);
    EXPECT_EQ(fileDialogs.shown.front().title, "Open beacon log");
    EXPECT_TRUE(messageBoxes.shown.empty());
    EXPECT_EQ(Text8()->document()->firstBlock().text(), "de SELVANO2 hk");
    EXPECT_EQ(state.telemetry.FrameCount, 2);
    // After Open the position sits on the first frame: the header line is no frame, so 7 is the
    // first counter and the total is 2. Follow starts on the newest frame instead.
    EXPECT_EQ(Text2()->text(), "#1 / 2");
    EXPECT_EQ(Text1(8)->text(), "7");
    EXPECT_TRUE(Option1(4)->isChecked());
}

TEST_F(LogMenu, TheTitleNamesTheLogOpenedOrFollowed) {
    const QString program = "SELVANO-II CW Telemetry Decoder (QQ0QQ)";
    const QString opened = folder.filePath("pass.txt");
    const QString followed = folder.filePath("live.log");
    WriteFile(opened, TextOf(CountedFrames(1)));
    WriteFile(followed, TextOf(CountedFrames(2)));

    // A missing file changes nothing, so the title stays the bare program name.
    ChooseToOpen(folder.filePath("missing.txt"));
    EXPECT_EQ(form.windowTitle(), program);
    ChooseToOpen(opened);
    EXPECT_EQ(form.windowTitle(), "pass.txt - " + program);
    fileDialogs.answers.push_back(followed);
    Item("MenuFileFollow")->trigger();
    EXPECT_EQ(form.windowTitle(), "live.log - " + program);
    // Editing the box afterwards does not clear the log's name from the title.
    SetText8("typed over");  // the text still came from the log
    EXPECT_EQ(form.windowTitle(), "live.log - " + program);
}

TEST_F(LogMenu, CancellingTheDialogChangesNothing) {
    SetText8(TextOf(CountedFrames(5)));
    Item("MenuFileOpen")->trigger();
    EXPECT_EQ(fileDialogs.shown.size(), 1u);
    EXPECT_EQ(state.telemetry.FrameCount, 5);
    EXPECT_TRUE(messageBoxes.shown.empty());
}

TEST_F(LogMenu, AnUnreadableLogIsNamedWithTheReasonAndTheTextStays) {
    SetText8(TextOf(CountedFrames(5)));
    const QString typed = Text8()->toPlainText();
    const QString missing = folder.filePath("missing.txt");
    ChooseToOpen(missing);

    ASSERT_EQ(messageBoxes.shown.size(), 1u);
    EXPECT_EQ(messageBoxes.shown.front().icon, "warning");
    EXPECT_EQ(messageBoxes.shown.front().text,
              "The file \"" + QDir::toNativeSeparators(missing) +
                  "\" could not be read: No such file or directory.");
    EXPECT_EQ(Text8()->toPlainText(), typed);
    EXPECT_EQ(state.telemetry.FrameCount, 5);
}

// The dialogs' start folders follow the sequence: the first Open starts in the current directory,
// since no folder has been used. After pass1.txt is opened, both the cancelled Open and the
// cancelled Follow start in a, because a cancel does not move the folder. OpenBeaconLog shows no
// dialog but still records b.
TEST_F(LogMenu, EachDialogStartsInTheFolderUsedLast) {
    QDir(folder.path()).mkdir("a");
    QDir(folder.path()).mkdir("b");
    const QString first = folder.filePath("a/pass1.txt");
    const QString second = folder.filePath("b/pass2.txt");
    WriteFile(first, TextOf(CountedFrames(1)));
    WriteFile(second, TextOf(CountedFrames(1)));

    ChooseToOpen(first);
    Item("MenuFileOpen")->trigger();       // cancelled
    Item("MenuFileFollow")->trigger();     // cancelled
    form.OpenBeaconLog(second);            // as from the command line
    Item("MenuFileExportCsv")->trigger();  // cancelled

    // Four dialogs are recorded: two Opens, Follow and Export; the command-line open adds none.
    ASSERT_EQ(fileDialogs.shown.size(), 4u);
    EXPECT_EQ(fileDialogs.shown[0].start, QDir::currentPath());
    EXPECT_EQ(fileDialogs.shown[1].start, folder.filePath("a"));
    EXPECT_EQ(fileDialogs.shown[2].start, folder.filePath("a"));
    // The export suggests the log's name with the suffix .csv.
    EXPECT_EQ(fileDialogs.shown[3].start, folder.filePath("b/pass2.csv"));
}

}  // namespace
}  // namespace selvano
