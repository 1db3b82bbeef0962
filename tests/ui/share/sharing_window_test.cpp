// Sharing from the window: the frames a followed time-stamped log brings reach a server on
// 127.0.0.1, and the window goes on working while that server hangs.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/broadcast_wav.h"
#include "common/running_text_logs.h"
#include "common/wav_file.h"
#include "environment_window_fixture.h"
#include "local_http_server.h"
#include "ui/logs/log_follow_controller.h"
#include "ui/share/frame_share_controller.h"

namespace selvano {
namespace {

using testing_support::LocalHttpServer;

// Opens the window on a conf.ini with sharing on and the given server URL, and feeds it logs
// through the scripted file dialog.
class SharingWindow : public EnvironmentWindowTest {
  protected:
    void Open(const std::string& url) {
        const QString config = folder.filePath(QStringLiteral("conf.ini"));
        // Writes the sharing keys, call sign, station position and NORAD id into a fresh conf.ini
        // in the temporary folder.
        std::ofstream(config.toStdString())
            << "SHARE=ON\nSHARE_URL=" << url
            << "\nCALLSIGN=K1ABC\nLATITUDE=41.80N\nLONGITUDE=12.34E\nNORAD_ID=99123\n";
        ProgramEnvironment environment = ProgramEnvironment::ThisProgram();
        environment.user.configPath = config.toStdString();
        environment.user.dataFolder = folder.filePath(QStringLiteral("data")).toStdString();
        OpenWindow(environment);
    }

    // Writes the log, queues its path as the dialog's answer, triggers File > Follow and polls
    // once so the log is read without waiting for the follow timer.
    void Follow(const std::string& text) {
        const QString log = folder.filePath(QStringLiteral("daily.log"));
        std::ofstream(log.toStdString(), std::ios::binary) << text;
        fileDialogs.answers.push_back(log);
        form->findChild<QAction*>(QStringLiteral("MenuFileFollow"))->trigger();
        Poll();
    }

    void Poll() {
        form->findChild<LogFollowController*>(QStringLiteral("LogFollowController"))->Poll();
    }

    QString Status() const {
        const auto* label = form->findChild<QLabel*>(QStringLiteral("Label1"));
        // Returns the tooltip when the status line has one, otherwise its visible text.
        return label->toolTip().isEmpty() ? label->text() : label->toolTip();
    }

    QTemporaryDir folder;
};

TEST_F(SharingWindow, AFollowedTimeStampedLogReachesTheServer) {
    LocalHttpServer server;
    Open(server.Url());
    const std::string yesterday = testing_support::UtcDateDaysAgo(1);
    Follow(testing_support::DailyLogOn(yesterday));
    // Waits up to 20 seconds for all five frames of the log to reach the server.
    QTRY_COMPARE_WITH_TIMEOUT(server.Requests().size(), std::size_t{5}, 20000);
    const std::string body = server.Requests()[0].body;
    EXPECT_NE(body.find("source=K1ABC"), std::string::npos) << body;
    // Colons in the timestamp arrive URL-encoded as %3A, so 18:37:00 appears as 18%3A37%3A00.
    EXPECT_NE(body.find("timestamp=" + yesterday + "T18%3A37%3A00.000Z"), std::string::npos)
        << body;
    QTRY_VERIFY_WITH_TIMEOUT(Status().contains(QStringLiteral("Shared 5 frame(s); 0 waiting")),
                             10000);

    // Looking at the log again, or opening it anew, sends nothing twice.
    Poll();
    fileDialogs.answers.push_back(folder.filePath(QStringLiteral("daily.log")));
    form->findChild<QAction*>(QStringLiteral("MenuFileOpen"))->trigger();
    QTest::qWait(200);
    EXPECT_EQ(server.Requests().size(), 5u);
}

// A log of last season is not shared, and the status line says why.
TEST_F(SharingWindow, AFollowedLogFromBeforeTheWindowIsNotShared) {
    LocalHttpServer server;
    Open(server.Url());
    // A log 60 days old is past the 30-day window, so nothing reaches the server and the status
    // line says why.
    Follow(testing_support::DailyLogOn(testing_support::UtcDateDaysAgo(60)));
    QTRY_VERIFY_WITH_TIMEOUT(
        Status().contains(QStringLiteral("5 received more than 30 days ago not shared")), 10000);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(SharingWindow, TheWindowWorksOnWhileTheServerHangs) {
    LocalHttpServer server;
    server.Hang();
    Open(server.Url());
    Follow(testing_support::DailyLogOn(testing_support::UtcDateDaysAgo(1)));
    // The first request reaches the hanging server and never gets its reply.
    QTRY_COMPARE_WITH_TIMEOUT(server.Requests().size(), std::size_t{1}, 20000);

    // The request hangs in the sender's thread; the window decodes what is typed meanwhile.
    auto* text8 = form->findChild<QPlainTextEdit*>(QStringLiteral("Text8"));
    const int before = state.telemetry.FrameCount;
    text8->moveCursor(QTextCursor::End);
    text8->setFocus();
    QTest::keyClick(text8, Qt::Key_Return);
    QTest::keyClicks(text8, QStringLiteral("SEL01CA87850001E330000305"));
    // The typed frame is decoded at once while the server still holds the first request, which
    // shows the window is not waiting on it.
    EXPECT_EQ(state.telemetry.FrameCount, before + 1);
    EXPECT_EQ(server.Requests().size(), 1u);

    // Closing does not wait for the hanging server.
    form.reset();
}

// A recording whose header says when it started (yesterday, 18:37:00) dates its frames,
// which are shared.
TEST_F(SharingWindow, ARecordingWithItsStartTimeReachesTheServer) {
    LocalHttpServer server;
    Open(server.Url());
    const SynthesizedPass pass = testing_support::ShortPass();
    const QString path = folder.filePath(QStringLiteral("pass.wav"));
    const std::string yesterday = testing_support::UtcDateDaysAgo(1);
    // The WAV header carries yesterday's date and 18:37:00 as the recording's start, which dates
    // the decoded frames.
    testing_support::WriteBroadcastWav(path.toStdString(), pass.samples,
                                       testing_support::kShortPassRate, yesterday, "18:37:00");

    fileDialogs.answers.push_back(path);
    form->findChild<QAction*>(QStringLiteral("MenuFileOpenRecording"))->trigger();
    // Decoding the recording can take up to 60 seconds before every frame of the pass is counted.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state.telemetry.FrameCount == static_cast<int>(pass.frames.size()); }, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(server.Requests().size(), pass.frames.size(), 20000);
    for (const auto& request : server.Requests()) {
        // Every frame falls within minutes of 18:37, so each timestamp begins with yesterday and
        // "T18%3A3".
        EXPECT_NE(request.body.find("timestamp=" + yesterday + "T18%3A3"), std::string::npos)
            << request.body;
    }
}

// File > Sharing... writes the keys into the user's conf.ini, keeping its other lines, and
// sharing starts at once; a field that cannot be read, or that the telemetry database would
// refuse, keeps the dialog open with the reason.
TEST_F(SharingWindow, TheDialogSavesTheSettingsAndStartsSharing) {
    // An empty URL opens the window without sharing; the conf.ini is then replaced with the user's
    // own lines.
    Open("");
    const QString config = folder.filePath(QStringLiteral("conf.ini"));
    std::ofstream(config.toStdString()) << "# mine\nIMAGE_PATH=/srv/\n";
    EXPECT_FALSE(form->findChild<FrameShareController*>()->IsSharing());

    QString problem;
    // Runs once the modal Sharing dialog's own event loop is running, since the trigger below
    // blocks until the dialog closes.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QCheckBox*>(QStringLiteral("ShareOn"))->setChecked(true);
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("Servers"))
            ->setPlainText(QStringLiteral("http://127.0.0.1:1/a\n\nhttp://127.0.0.1:1/b"));
        const auto field = [&](const char* name, const char* text) {
            dialog->findChild<QLineEdit*>(QString::fromLatin1(name))
                ->setText(QString::fromLatin1(text));
        };
        field("CallSign", "K1ABCK1ABCK1ABCK1ABCK1ABCK1ABCK1ABCK1ABCK1ABCK");  // 46
        field("Latitude", "north");
        field("Longitude", "70.5W");
        field("NoradId", "99123");
        auto* save = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
        // The first save must fail: the call sign is 46 characters and "north" is not a latitude,
        // and the reasons are read from the Problems label.
        save->click();
        problem = dialog->findChild<QLabel*>(QStringLiteral("Problems"))->text();
        field("CallSign", "K1ABC");
        field("Latitude", "33.5S");
        // With both fields corrected the second save writes the file and closes the dialog,
        // returning control to the trigger.
        save->click();
    });
    form->findChild<QAction*>(QStringLiteral("MenuFileSharing"))->trigger();

    EXPECT_TRUE(problem.contains(QStringLiteral("latitude"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("at most 45 characters"))) << problem.toStdString();
    std::ifstream in(config.toStdString());
    std::stringstream text;
    text << in.rdbuf();
    // The user's lines stay first and the new keys follow as "KEY = value"; 33.5S is stored as
    // -33.5 and 70.5W as -70.5.
    EXPECT_EQ(text.str(),
              "# mine\nIMAGE_PATH=/srv/\nSHARE = ON\nSHARE_URL = http://127.0.0.1:1/a\n"
              "SHARE_URL = http://127.0.0.1:1/b\nCALLSIGN = K1ABC\nLATITUDE = -33.5\n"
              "LONGITUDE = -70.5\nNORAD_ID = 99123\n");
    EXPECT_TRUE(form->findChild<FrameShareController*>()->IsSharing());
}

}  // namespace
}  // namespace selvano
