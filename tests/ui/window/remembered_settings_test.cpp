// What the window remembers across runs: each run is a new window over a new QSettings on
// the same scratch file.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "beacon_lines.h"
#include "recording_message_boxes.h"
#include "scripted_file_dialogs.h"
#include "test_files.h"
#include "ui/app_state.h"
#include "ui/form1.h"
#include "ui/logs/recent_files.h"

namespace selvano {
namespace {

// Simulates separate runs of the program: each Start destroys the window and its QSettings, then
// builds new ones over the same settings.ini, so only what was saved to that file carries over.
// The message boxes and file dialogs outlive every run, so queued answers and records of shown
// dialogs accumulate across Starts.
class RememberedSettings : public testing::Test {
  protected:
    // Every test begins with a running window; folder, as a member, is built before this body
    // runs.
    RememberedSettings() {
        EXPECT_TRUE(folder.isValid());
        Start();
    }

    // Ends the running window, if any, and starts the program again.
    void Start() {
        // The window goes while the QSettings it was given still exists, and that QSettings is
        // then destroyed, which writes pending changes, before a new one reads the file.
        form.reset();
        settings.reset();
        settings =
            std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat);
        // A fresh AppState per run, so no decoded frames from the last run reach the new window.
        state = std::make_unique<AppState>();
        form = std::make_unique<Form1>(*state, messageBoxes, fileDialogs, *settings);
        form->show();
    }

    QAction* Item(const char* name) const {
        return form->findChild<QAction*>(QString::fromLatin1(name));
    }
    QMenu* RecentMenu() const { return form->findChild<QMenu*>("MenuFileRecent"); }

    // The texts of the Open Recent items, without the separator and "Clear Menu".
    QStringList RecentItems() const {
        QStringList texts;
        // Reads items in menu order up to the first separator; an empty menu yields an empty list.
        for (QAction* item : RecentMenu()->actions()) {
            if (item->isSeparator()) {
                break;
            }
            texts << item->text();
        }
        return texts;
    }

    // A log in the test's folder with one frame, whose abnormality counter is counter.
    QString Log(const QString& name, int counter = 1) {
        // The parent folders are made so that names such as logs/pass.txt work; the file is
        // overwritten with a single frame whose counter later shows in Text1_8.
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteFile(path, TextOf({FrameWithCounter(counter)}));
        return path;
    }

    void ChooseToOpen(const QString& path) {
        // The scripted dialog returns the queued path; with nothing queued, the tests treat the
        // dialog as cancelled.
        fileDialogs.answers.push_back(path);
        Item("MenuFileOpen")->trigger();
    }

    QTemporaryDir folder;
    RecordingMessageBoxes messageBoxes;
    ScriptedFileDialogs fileDialogs;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<AppState> state;
    std::unique_ptr<Form1> form;
};

// After a restart, Open and Follow both start in the folder of the last log opened, while Export
// starts at frames.csv inside the last export folder.
TEST_F(RememberedSettings, EachDialogStartsInItsOwnFolderOfTheLastRun) {
    const QString log = Log("logs/pass.txt");
    const QString csv = folder.filePath("exports/pass.csv");
    QDir(folder.path()).mkdir("exports");
    ChooseToOpen(log);
    fileDialogs.answers.push_back(csv);
    Item("MenuFileExportCsv")->trigger();
    ASSERT_TRUE(QFileInfo(csv).isFile());

    Start();
    // Cleared so that only the three dialogs of the second run are counted.
    fileDialogs.shown.clear();
    Item("MenuFileOpen")->trigger();       // cancelled
    Item("MenuFileFollow")->trigger();     // cancelled
    Item("MenuFileExportCsv")->trigger();  // cancelled
    ASSERT_EQ(fileDialogs.shown.size(), 3u);
    EXPECT_EQ(fileDialogs.shown[0].start, folder.filePath("logs"));
    EXPECT_EQ(fileDialogs.shown[1].start, folder.filePath("logs"));
    EXPECT_EQ(fileDialogs.shown[2].start, folder.filePath("exports/frames.csv"));
}

// Opening first, second, then first again leaves first on top exactly once; entries carry &1, &2
// accelerators and native separators.
TEST_F(RememberedSettings, OpenRecentListsTheLogsNewestFirstAcrossRuns) {
    EXPECT_FALSE(RecentMenu()->isEnabled());  // nothing opened yet
    const QString first = Log("first.txt", 1);
    const QString second = Log("second.log", 2);
    ChooseToOpen(first);
    form->OpenBeaconLog(second);
    ChooseToOpen(first);  // moves to the top, once

    Start();
    EXPECT_TRUE(RecentMenu()->isEnabled());
    EXPECT_EQ(RecentItems(), (QStringList{"&1 " + QDir::toNativeSeparators(first),
                                          "&2 " + QDir::toNativeSeparators(second)}));

    // Entry index 1 is second, the log with counter 2; it decodes as one frame without a message
    // box and moves to the top.
    RecentMenu()->actions().at(1)->trigger();
    // Lets any work queued by the triggered action finish before the state is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messageBoxes.shown.empty());
    EXPECT_EQ(state->telemetry.FrameCount, 1);
    EXPECT_EQ(form->findChild<QLineEdit*>("Text1_8")->text(), "2");
    EXPECT_EQ(RecentItems().first(), "&1 " + QDir::toNativeSeparators(second));
}

TEST_F(RememberedSettings, OpenRecentKeepsTheNewestLogsAndCanBeCleared) {
    QStringList opened;
    // Opens kMaxFiles + 2 logs, prepending each so that opened stays newest first; if kMaxFiles
    // were 5, pass7 would be &1 and pass3 &5, and pass1 and pass2 would be dropped.
    for (int n = 1; n <= RecentFiles::kMaxFiles + 2; ++n) {
        opened.prepend(Log(QStringLiteral("pass%1.txt").arg(n)));
        form->OpenBeaconLog(opened.first());
    }
    const QStringList items = RecentItems();
    ASSERT_EQ(items.size(), RecentFiles::kMaxFiles);
    EXPECT_EQ(items.first(), "&1 " + QDir::toNativeSeparators(opened.first()));
    EXPECT_EQ(items.last(), QStringLiteral("&%1 ").arg(RecentFiles::kMaxFiles) +
                                QDir::toNativeSeparators(opened.at(RecentFiles::kMaxFiles - 1)));

    // The last action is Clear Menu; emptying the list disables the menu, and the empty list
    // survives a restart.
    RecentMenu()->actions().last()->trigger();  // Clear Menu
    QCoreApplication::processEvents();
    EXPECT_FALSE(RecentMenu()->isEnabled());
    Start();
    EXPECT_TRUE(RecentItems().isEmpty());
    EXPECT_FALSE(RecentMenu()->isEnabled());
}

// Following a log records it just as opening does, while a missing file adds nothing.
TEST_F(RememberedSettings, AFollowedLogIsRecentButAnUnreadableOneIsNot) {
    const QString followed = Log("live.log");
    fileDialogs.answers.push_back(followed);
    Item("MenuFileFollow")->trigger();
    form->OpenBeaconLog(folder.filePath("missing.txt"));
    EXPECT_EQ(RecentItems(), QStringList{"&1 " + QDir::toNativeSeparators(followed)});
}

TEST_F(RememberedSettings, AnAmpersandInAPathIsShownNotTakenAsAKey) {
    const QString log = Log("R&D.txt");
    form->OpenBeaconLog(log);
    QString shown = QDir::toNativeSeparators(log);
    // An & in the path is doubled after the &1 prefix, so the menu shows it literally.
    EXPECT_EQ(RecentItems(), QStringList{"&1 " + shown.replace("&", "&&")});
}

TEST_F(RememberedSettings, TheWindowOpensWhereItStoodInTheLastRun) {
    const QRect screen = form->screen()->availableGeometry();
    // The point lies inside the available area, so on restart it is kept rather than centred.
    const QPoint place = screen.topLeft() + QPoint(23, 17);
    form->move(place);
    ASSERT_EQ(form->pos(), place);

    Start();
    EXPECT_EQ(form->pos(), place);
}

TEST_F(RememberedSettings, APlaceNoLongerOnAScreenIsCentredInstead) {
    // Writes a position far off every screen under the window's own key, then restarts; the window
    // is centred on its screen's available area instead.
    settings->setValue("MainWindow/position", QPoint(-5000, -5000));
    Start();
    EXPECT_EQ(form->frameGeometry().center(), form->screen()->availableGeometry().center());
}

}  // namespace
}  // namespace selvano
