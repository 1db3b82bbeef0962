// The window's archive: what a log brings lands in the station's archive once, however
// often it is opened; the menu item turns archiving off and is remembered; a damaged
// archive is told on the status line while the frames wait and the input box keeps its text.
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

#include "archive/archive_file.h"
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

}  // namespace
}  // namespace selvano
