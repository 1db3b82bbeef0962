// The next pass in the menu bar and listening during passes, on a clock the test sets: the
// ISS's elements of the published SGP4 examples over a station near Rome, the day before
// their epoch.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "environment_window_fixture.h"
#include "orbit/pass_prediction.h"
#include "schedule/satellite_schedule.h"
#include "ui/passes/pass_panel.h"

namespace selvano {
namespace {

const char kIss[] =
    "ISS (ZARYA)\n"
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927\n"
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537\n";
// Station settings lines reused in every settings file written below, with or without a TLE_FILE
// line after them.
const char kStation[] = "LATITUDE=41.80N\nLONGITUDE=12.34E\nALTITUDE=120\n";
constexpr double kNoon = 1221912000;  // 2008-09-20 12:00 UTC, half a day before the epoch

// Builds a File menu with an Exit item in a menu bar, writes iss.tle and a conf.ini naming it, and
// gives the panel lambdas over its own fields, so each test sets the clock and counts starts and
// stops.
class PassPanelTest : public testing::Test {
  protected:
    PassPanelTest() {
        // folder is declared first, so it exists before settings uses its path and before the
        // files below are written.
        EXPECT_TRUE(folder.isValid());
        menuBar.addMenu(&menu);
        menu.addAction(&exitItem);
        Write("iss.tle", kIss);
        Write("conf.ini", std::string(kStation) + "TLE_FILE=iss.tle\n");
    }

    // Writes text into the temporary folder, replacing any earlier file of that name; a failed
    // open fails the test and skips the write.
    void Write(const QString& name, const std::string& text) const {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }

    std::filesystem::path ConfIni() const {
        return folder.filePath(QStringLiteral("conf.ini")).toStdString();
    }

    // The panel on conf.ini, or on another settings file, or on none at all.
    void Open() { Open(ConfIni()); }
    // Assigning a new panel destroys the previous one first, and every callback reads or updates
    // this fixture's fields.
    void Open(const std::optional<std::filesystem::path>& settingsFile) {
        panel = std::make_unique<PassPanel>(
            PassPanel::Places{.menuBar = &menuBar,
                              .menu = &menu,
                              .itemBefore = &exitItem,
                              .settings = &settings,
                              .sources = {.settingsFile = settingsFile, .tleFile = {}},
                              .listening = {.active = [this] { return listening; },
                                            .start =
                                                [this] {
                                                    // Counts each start the panel asks for and sets the
                                                    // flag that active reports back to it.
                                                    ++starts;
                                                    listening = true;
                                                },
                                            .stop =
                                                [this] {
                                                    // Counts each stop and clears the flag, so later
                                                    // checks see listening as off.
                                                    ++stops;
                                                    listening = false;
                                                }},
                              .clock = [this] { return now; }},
            nullptr);
    }

    // The clock moves to t, and the panel looks at it as its timer does.
    void At(double t) {
        now = t;
        // Refresh is called directly, so tests need not wait for a real timer.
        panel->Refresh();
    }

    QString Shown() const { return panel->Outlook()->text(); }

    // The passes of the day after kNoon, as the station sees them.
    static std::vector<orbit::Pass> PassesOfTheDay(const std::filesystem::path& settings) {
        // Loads the same settings the panel reads and predicts the passes between kNoon and one
        // day after it.
        auto schedule = LoadSchedule({settings, {}});
        EXPECT_TRUE(schedule);
        auto passes = orbit::PredictPasses(schedule->model, schedule->elements.epochUnixSeconds,
                                           schedule->station, {kNoon, kNoon + 86400, 0});
        // At least two passes are needed, as the tests read passes[0] and passes[1].
        EXPECT_TRUE(passes && passes->size() >= 2);
        return *passes;
    }

    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    QMenuBar menuBar;
    QMenu menu{QStringLiteral("File")};
    QAction exitItem{QStringLiteral("Exit")};
    // The test clock; every test starts at kNoon unless it moves the clock first.
    double now = kNoon;
    bool listening = false;
    int starts = 0;
    int stops = 0;
    std::unique_ptr<PassPanel> panel;
};

TEST_F(PassPanelTest, ListensFromAMinuteBeforeEachPassUntilItEnds) {
    const std::vector<orbit::Pass> passes = PassesOfTheDay(ConfIni());
    const orbit::Pass& first = passes[0];
    const orbit::Pass& second = passes[1];
    Open();
    panel->ListenItem()->setChecked(true);

    // 61 seconds ahead the panel waits and rounds up to "2 min"; at 59 seconds it starts listening
    // and counts seconds.
    At(first.start.unixSeconds - 61);
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(Shown().startsWith("Next pass in 2 min, up to ")) << Shown().toStdString();

    At(first.start.unixSeconds - 59);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(listening);
    EXPECT_TRUE(Shown().startsWith("Next pass in 59 s")) << Shown().toStdString();

    // At the highest point the outlook shows elevation and azimuth rounded to whole degrees.
    At(first.highest.unixSeconds);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(Shown(), QStringLiteral("Pass: elevation %1°, azimuth %2°")
                           .arg(std::lround(first.highest.elevationDeg))
                           .arg(std::lround(first.highest.azimuthDeg)));

    // One second before the end it keeps listening; one second after, it stops once.
    At(first.end.unixSeconds - 1);
    EXPECT_EQ(stops, 0);
    At(first.end.unixSeconds + 1);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(listening);
    EXPECT_TRUE(Shown().startsWith("Next pass in ")) << Shown().toStdString();

    // Thirty seconds before the second pass listening starts again, and it stops after that pass
    // ends.
    At(second.start.unixSeconds - 30);
    EXPECT_EQ(starts, 2);
    At(second.end.unixSeconds + 1);
    EXPECT_EQ(stops, 2);
}

// Listening the operator started, or stopped, during a pass stays as they left it.
TEST_F(PassPanelTest, TheOperatorsListeningIsNotOverruled) {
    const std::vector<orbit::Pass> passes = PassesOfTheDay(ConfIni());
    Open();
    panel->ListenItem()->setChecked(true);

    At(passes[0].start.unixSeconds - 30);
    ASSERT_EQ(starts, 1);
    // The panel did not stop this itself, so it must not start again during this pass nor count a
    // stop when it ends.
    listening = false;  // stopped from the strip
    At(passes[0].start.unixSeconds + 30);
    At(passes[0].highest.unixSeconds);
    EXPECT_EQ(starts, 1);
    At(passes[0].end.unixSeconds + 1);
    EXPECT_EQ(stops, 0);

    // Listening the panel did not start is left running after the second pass, so starts and stops
    // are unchanged.
    listening = true;  // started from the menu before the next pass
    At(passes[1].start.unixSeconds - 30);
    At(passes[1].end.unixSeconds + 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(listening);
}

TEST_F(PassPanelTest, UncheckedItShowsThePassesAndListensNever) {
    const std::vector<orbit::Pass> passes = PassesOfTheDay(ConfIni());
    Open();
    EXPECT_FALSE(panel->ListenItem()->isChecked());
    At(passes[0].start.unixSeconds + 10);
    EXPECT_TRUE(Shown().startsWith("Pass: elevation ")) << Shown().toStdString();
    EXPECT_EQ(starts, 0);

    // The choice is kept for the next run.
    panel->ListenItem()->setChecked(true);
    // Checking the item inside a pass starts listening immediately instead of waiting for the next
    // pass.
    EXPECT_EQ(starts, 1);  // checked during a pass: it listens at once
    panel.reset();
    // The new panel reads the checked state back from the QSettings file the fixture gives it.
    Open();
    EXPECT_TRUE(panel->ListenItem()->isChecked());
}

TEST_F(PassPanelTest, SaysWhyThereIsNoPrediction) {
    Write("noplace.ini", "LATITUDE=41.8N\nTLE_FILE=iss.tle\n");
    Write("missing.ini", std::string(kStation) + "TLE_FILE=gone.tle\n");
    Write("station.ini", kStation);
    // Each case gives a settings file, a clock time, the expected outlook text and part of the
    // tooltip.
    const struct {
        const char* settings;  // nothing: no conf.ini at all
        double time;
        const char* shown;
        const char* details;  // part of the tooltip
    } cases[] = {
        {nullptr, kNoon, "Passes: no TLE set", "set TLE_FILE in your conf.ini"},
        {"station.ini", kNoon, "Passes: no TLE set", "station.ini"},
        {"noplace.ini", kNoon, "Passes: no station position", "set LATITUDE and LONGITUDE"},
        {"missing.ini", kNoon, "Passes: TLE unusable", "gone.tle': there is no such file"},
        {"conf.ini", kNoon + 400 * 86400.0, "Passes: TLE too old", "fetch a fresh one"},
        {"conf.ini", kNoon + 30 * 86400.0, "(old TLE)", "days from its epoch: passes may be"},
    };
    // starts is never reset, so each check also proves no earlier case started listening.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        panel.reset();
        now = c.time;
        // A null entry opens the panel with no settings file at all.
        if (c.settings == nullptr) {
            Open(std::nullopt);
        } else {
            Open(folder.filePath(c.settings).toStdString());
        }
        // Checking the item shows that no case starts listening while its prediction is missing or
        // in doubt.
        panel->ListenItem()->setChecked(true);
        EXPECT_TRUE(Shown().contains(c.shown)) << Shown().toStdString();
        EXPECT_TRUE(panel->Outlook()->toolTip().contains(c.details))
            << panel->Outlook()->toolTip().toStdString();
        EXPECT_EQ(starts, 0);
    }
}

// In the window: the outlook at the end of the menu bar, from the user's conf.ini, and the
// item after File > Listen.
class PassesInTheWindow : public EnvironmentWindowTest {};

TEST_F(PassesInTheWindow, TheMenuBarTellsWhatTheUsersConfIniLacks) {
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    // A conf.ini holding only the station lines, so no TLE is set.
    const QString confIni = user.filePath(QStringLiteral("conf.ini"));
    QFile file(confIni);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kStation);
    file.close();
    OpenWindow({.paths = ProgramFolderPaths(user.path().toStdString(), '/'),
                .screenshots = DefaultScreenshotEnvironment(),
                .user = {.configPath = confIni.toStdString(),
                         .picturesFolder = user.path().toStdString(),
                         .dataFolder = user.filePath(QStringLiteral("data")).toStdString()},
                .programFolderWritable = true});

    auto* outlook = form->findChild<QLabel*>(QStringLiteral("PassOutlook"));
    ASSERT_NE(outlook, nullptr);
    EXPECT_EQ(outlook->text(), "Passes: no TLE set");
    // The tooltip names the user's conf.ini with native separators.
    EXPECT_TRUE(outlook->toolTip().contains(QDir::toNativeSeparators(confIni)));
    const QList<QAction*> items = form->findChild<QMenu*>(QStringLiteral("MnuFile"))->actions();
    const auto listen = std::find_if(items.begin(), items.end(), [](QAction* item) {
        return item->objectName() == "MenuFileListen";
    });
    ASSERT_NE(listen, items.end());
    // Both guards keep the next line from reading past the end of the action list.
    ASSERT_NE(listen + 1, items.end());
    // The listen-during-passes item must come right after File > Listen in the File menu.
    EXPECT_EQ((*(listen + 1))->objectName(), "MenuFileListenDuringPasses");
    EXPECT_TRUE((*(listen + 1))->isCheckable());
}

}  // namespace
}  // namespace selvano
