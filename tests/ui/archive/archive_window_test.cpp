// The window's archive: what a log brings lands in the station's archive once, however
// often it is opened; the menu item turns archiving off and is remembered; a damaged
// archive is told on the status line while the frames wait and the input box keeps its text;
// frames still waiting when the window closes are kept on disk, told, and archived once by
// the next window.
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive/waiting_frames.h"
#include "common/running_text_logs.h"
#include "environment_window_fixture.h"

namespace selvano {
namespace {

// The daily log's lines that hold a frame.
constexpr std::uint64_t kDailyLogFrames = 5;

class ArchiveWindow : public EnvironmentWindowTest {
  protected:
    ArchiveWindow() {
        std::ofstream(ConfigFile().toStdString()) << "CALLSIGN=K1ABC\n";
        std::ofstream(LogFile().toStdString(), std::ios::binary) << testing_support::kDailyLog;
    }

    QString ConfigFile() const { return folder.filePath(QStringLiteral("conf.ini")); }
    QString LogFile() const { return folder.filePath(QStringLiteral("daily.log")); }
    std::filesystem::path DataFolder() const {
        return folder.filePath(QStringLiteral("data")).toStdString();
    }
    std::filesystem::path Archive() const { return ArchiveFile(DataFolder()); }

    void Open() {
        ProgramEnvironment environment = ProgramEnvironment::ThisProgram();
        environment.user.configPath = ConfigFile().toStdString();
        environment.user.dataFolder = DataFolder().string();
        OpenWindow(environment);
    }

    void OpenLog() {
        fileDialogs.answers.push_back(LogFile());
        form->findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
    }

    QAction* ArchiveItem() const {
        return form->findChild<QAction*>(QStringLiteral("MenuFileArchive"));
    }

    QString Status() const {
        const auto* label = form->findChild<QLabel*>(QStringLiteral("Label1"));
        return label->toolTip().isEmpty() ? label->text() : label->toolTip();
    }

    // The frames of the archive file by station, read as another program reads them.
    std::multiset<std::string> ArchivedStations() const {
        std::multiset<std::string> stations;
        if (!std::filesystem::exists(Archive())) {
            return stations;
        }
        auto store = OpenArchive(Archive());
        EXPECT_TRUE(store) << store.error();
        if (store) {
            EXPECT_TRUE((*store)->Read(
                {}, [&](const StoredFrameView& frame) { stations.emplace(frame.station); }));
        }
        return stations;
    }

    QTemporaryDir folder;
};

TEST_F(ArchiveWindow, ALogOpenedTwiceIsArchivedOnceWithTheStationsCallSign) {
    Open();
    EXPECT_TRUE(ArchiveItem()->isChecked());
    OpenLog();
    QTRY_COMPARE_WITH_TIMEOUT(ArchivedStations().size(), kDailyLogFrames, 10000);
    OpenLog();
    // Closing writes what was handed to the archive.
    form.reset();
    const auto stations = ArchivedStations();
    EXPECT_EQ(stations.size(), kDailyLogFrames);
    EXPECT_EQ(stations.count("K1ABC"), kDailyLogFrames);
}

TEST_F(ArchiveWindow, TurnedOffItStoresNothingAndStaysOff) {
    Open();
    ArchiveItem()->trigger();
    EXPECT_FALSE(ArchiveItem()->isChecked());
    OpenLog();
    form.reset();
    EXPECT_TRUE(ArchivedStations().empty());

    // The next window remembers the choice.
    Open();
    EXPECT_FALSE(ArchiveItem()->isChecked());
    OpenLog();
    form.reset();
    EXPECT_TRUE(ArchivedStations().empty());
}

// A file that is no archive is left alone and told; the frames wait in the window and are
// stored once the operator has moved the file aside.
TEST_F(ArchiveWindow, ADamagedArchiveIsToldAndItsFramesWait) {
    std::filesystem::create_directories(DataFolder());
    const std::string damaged(8192, 'x');
    std::ofstream(Archive(), std::ios::binary) << damaged;
    Open();
    OpenLog();
    QTRY_VERIFY_WITH_TIMEOUT(Status().contains(QStringLiteral("Frames are not archived")), 10000);
    EXPECT_TRUE(Status().contains(QStringLiteral("damaged"))) << Status().toStdString();
    EXPECT_TRUE(Status().contains(QStringLiteral("5 frame(s) wait"))) << Status().toStdString();
    std::ifstream kept(Archive(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
    // The log's text is all in the input box, its frames each on a line of their own.
    const auto* text8 = form->findChild<QPlainTextEdit*>(QStringLiteral("Text8"));
    for (const char* line : {"SEL01C9868C0001E25E00031F", "SEL01C989890001E2B8000318",
                             "TX (2026-11-14 18:39Z): tnx 73", "sel01ca8t850001e330000305"}) {
        EXPECT_TRUE(text8->toPlainText().contains(QString::fromLatin1(line)))
            << line << "\n"
            << text8->toPlainText().toStdString();
    }

    std::filesystem::rename(Archive(), DataFolder() / "damaged.sqlite");
    OpenLog();
    QTRY_VERIFY_WITH_TIMEOUT(Status().contains(QStringLiteral("can be written again")), 10000);
    form.reset();
    EXPECT_EQ(ArchivedStations().size(), kDailyLogFrames);
}

// The files waiting for the archive, by name.
std::vector<std::filesystem::path> WaitingFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        files.push_back(item.path());
    }
    return files;
}

// The window closes while the archive is damaged: its frames go to a waiting file, the
// operator is told how many wait and where, and the next window archives them once the
// file is put right, and removes the waiting file.
TEST_F(ArchiveWindow, FramesWaitingAtCloseAreArchivedByTheNextWindow) {
    std::filesystem::create_directories(DataFolder());
    std::ofstream(Archive(), std::ios::binary) << std::string(8192, 'x');
    Open();
    OpenLog();
    QTRY_VERIFY_WITH_TIMEOUT(Status().contains(QStringLiteral("5 frame(s) wait")), 10000);
    form->close();
    ASSERT_EQ(messageBoxes.shown.size(), 1u);
    const QString told = messageBoxes.shown[0].text;
    EXPECT_EQ(messageBoxes.shown[0].icon, QStringLiteral("information"));
    EXPECT_TRUE(told.startsWith(QStringLiteral("5 received frame(s) could not be archived")))
        << told.toStdString();
    const auto waiting = WaitingFiles(WaitingFramesFolder(Archive()));
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_TRUE(told.contains(QString::fromStdString(waiting[0].string()))) << told.toStdString();
    form.reset();

    std::filesystem::rename(Archive(), DataFolder() / "damaged.sqlite");
    messageBoxes.shown.clear();
    Open();
    QTRY_VERIFY_WITH_TIMEOUT(Status().contains(QStringLiteral("5 frame(s) that waited")), 10000);
    EXPECT_TRUE(WaitingFiles(WaitingFramesFolder(Archive())).empty());
    // The log opened again brings the same frames: they are in the archive once.
    OpenLog();
    form->close();
    form.reset();
    EXPECT_TRUE(messageBoxes.shown.empty());
    EXPECT_EQ(ArchivedStations().count("K1ABC"), kDailyLogFrames);
    EXPECT_EQ(ArchivedStations().size(), kDailyLogFrames);
}

// Where the waiting file cannot be written either (here a file stands where its folder
// goes; a full disk is told alike), closing says so in words.
TEST_F(ArchiveWindow, FramesThatCannotBeKeptAreToldOnClose) {
    std::filesystem::create_directories(DataFolder());
    std::ofstream(Archive(), std::ios::binary) << std::string(8192, 'x');
    std::ofstream(WaitingFramesFolder(Archive())) << "in the way";
    Open();
    OpenLog();
    QTRY_VERIFY_WITH_TIMEOUT(Status().contains(QStringLiteral("5 frame(s) wait")), 10000);
    form->close();
    ASSERT_EQ(messageBoxes.shown.size(), 1u);
    EXPECT_EQ(messageBoxes.shown[0].icon, QStringLiteral("warning"));
    const QString told = messageBoxes.shown[0].text;
    EXPECT_TRUE(told.contains(QStringLiteral("nor kept for later"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromStdString(WaitingFramesFolder(Archive()).string())))
        << told.toStdString();
}

}  // namespace
}  // namespace selvano
