// Listening for real: a PulseAudio server of the test's own plays a synthesized pass into
// a null sink, and the window listens to the sink's monitor through the sound system.
#include <QAction>
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "form1_fixture.h"
#include "pulse_server.h"
#include "receiver/synth/beacon_synth.h"
#include "records/reception_time.h"
#include "ui/input_box/line_origins.h"
#include "ui/listen/listen_controller.h"
#include "ui/listen/listen_strip.h"

namespace selvano {
namespace {

// Within a second of the key-up on the air, less what the sound system's buffers take.
constexpr double kLatestAudioSeconds = 0.8;
constexpr int kRate = 22050;

struct Shown {
    QString text;
    double endSeconds;
    double heardSeconds;
    ReceptionTime shownAt;  // wall clock
};

// Runs the event loop until done() holds or the time is up.
template <typename Done>
bool RunUntil(Done done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

std::optional<QAudioDevice> SinkMonitor() {
    for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
        if (input.id() == PulseServer::kInputName) {
            return input;
        }
    }
    return std::nullopt;
}

class ListenLiveTest : public Form1Test {};

TEST_F(ListenLiveTest, FramesPlayedIntoASinkAppearInTheInputBoxAsTheyEnd) {
    PulseServer server;
    if (!server.Running()) {
        GTEST_SKIP() << "No PulseAudio server to listen through: "
                     << server.Failure().toStdString();
    }
    // The sound system tells its inputs once it has been asked.
    std::optional<QAudioDevice> monitor;
    RunUntil([&] { return (monitor = SinkMonitor()).has_value(); }, 5000);
    ASSERT_TRUE(monitor) << "the sink's monitor is not among the sound inputs";

    PassSettings settings;
    settings.sample_rate = kRate;
    settings.wpm = 35;
    settings.frames = 7;
    settings.lead_s = 2;
    const SynthesizedPass pass = SynthesizePass(settings);
    QTemporaryDir folder;
    QFile raw(folder.filePath(QStringLiteral("pass.raw")));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    for (float sample : pass.samples) {
        const auto value = static_cast<std::int16_t>(std::lround(sample * 12000));
        raw.write(reinterpret_cast<const char*>(&value), sizeof value);
    }
    raw.close();

    auto* listening = form.findChild<ListenController*>(QStringLiteral("ListenController"));
    ASSERT_NE(listening, nullptr);
    // Whatever the test finds, the listening ends before the server does.
    const std::unique_ptr<ListenController, void (*)(ListenController*)> stopAtTheEnd(
        listening, [](ListenController* controller) { controller->Stop(); });
    std::vector<Shown> shown;
    QObject::connect(listening, &ListenController::LineShown,
                     [&](const QString& text, bool isFrame, double end, double heard) {
                         if (isFrame) {
                             shown.push_back({text, end, heard, ReceptionTimeNow()});
                         }
                     });
    listening->Start(*monitor);
    ASSERT_TRUE(listening->IsListening());
    EXPECT_TRUE(form.findChild<QAction*>(QStringLiteral("MenuFileListen"))->isChecked());
    EXPECT_EQ(Label1()->text(), QStringLiteral("Listening to ") + monitor->description());

    QProcess* player = server.Play(raw.fileName(), kRate);
    const int passMs = static_cast<int>(1000 * pass.samples.size() / kRate);
    RunUntil([&] { return shown.size() == pass.frames.size(); }, passMs + 10000);
    player->waitForFinished(1000);

    // Every frame is in the box, stamped with when it was received.
    std::vector<std::string> frames;
    for (const Shown& line : shown) {
        frames.push_back(line.text.toStdString());
    }
    EXPECT_EQ(frames, pass.frames);
    const QStringList lines = Text8()->toPlainText().split(u'\n');
    for (const std::string& frame : pass.frames) {
        const auto at = lines.indexOf(QString::fromStdString(frame));
        EXPECT_GE(at, 0) << frame;
        EXPECT_TRUE(at < 0 ||
                    ReceptionTimeOf(Text8()->document()->findBlockByNumber(static_cast<int>(at))));
    }
    // The strip has shown the input as it was heard.
    auto* strip = form.findChild<ListenStrip*>(QStringLiteral("ListenStrip"));
    EXPECT_TRUE(strip->isVisible());
    EXPECT_GT(strip->RowsShown(), 10);

    // The header learned is remembered for the next pass.
    EXPECT_EQ(Form1Test::settings.value(QStringLiteral("Listening/frameHeader")).toString(),
              QStringLiteral("SEL"));

    // Each frame comes out as soon as it has ended, the first ones too. The wall clock
    // (from when the sound card recorded its last key-up to the box showing it) is told,
    // not tested: a loaded machine delays it.
    for (const Shown& line : shown) {
        EXPECT_LE(line.heardSeconds - line.endSeconds, kLatestAudioSeconds)
            << line.text.toStdString();
        const auto at = lines.indexOf(line.text);
        const std::optional<ReceptionTime> ended =
            at < 0 ? std::nullopt
                   : ReceptionTimeOf(Text8()->document()->findBlockByNumber(static_cast<int>(at)));
        std::printf("frame shown %.2f s after its end in the audio, %.2f s on the wall clock\n",
                    line.heardSeconds - line.endSeconds,
                    ended ? static_cast<double>((line.shownAt - *ended).count()) / 1000 : -1.0);
    }

    // A sound input that goes away stops the listening, and the status line says so, also
    // when the sound system moves the stream to the other input it has.
    ASSERT_TRUE(server.RemoveSink());
    EXPECT_TRUE(RunUntil([&] { return !listening->IsListening(); }, 10000));
    // The whole message is in the tooltip when the line is too short for it.
    const QString told = Label1()->toolTip().isEmpty() ? Label1()->text() : Label1()->toolTip();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Stopped listening to ") + monitor->description()))
        << told.toStdString();
    EXPECT_FALSE(form.findChild<QAction*>(QStringLiteral("MenuFileListen"))->isChecked());
    EXPECT_FALSE(strip->isVisible());
}

}  // namespace
}  // namespace selvano
