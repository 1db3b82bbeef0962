// What the operator waits for in the window, each figure beside its target (`target_ms`):
// a key typed at the start, in the middle or at the end of the text, from the key event until
// the window is idle and painted again (the decode of the whole text, indicator, scroll
// range, value panel, channel selection, chart and the paint of every control); a look at a
// followed log; a paste of a million lines. `cpu_ms` is the processor time the program spent
// meanwhile, which the load of other programs on the machine leaves alone. Runs headless on
// the offscreen platform, whose backing store paints into an image, unless another platform
// is chosen.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "ui/app_state.h"
#include "ui/form1.h"
#include "ui/logs/log_follow_controller.h"
#include "ui/window/file_dialogs.h"
#include "ui/window/message_boxes.h"

namespace {

// Frame lines whose voltage, current, temperature and counter change from frame to frame.
std::string FrameLine(int n) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line = "SEL01C9868C0001E25E00031F";
    const int drift = n % 64;
    line[5] = kHex[(0xC0 + drift) >> 4];
    line[6] = kHex[(0xC0 + drift) & 0xF];
    line[8] = kHex[(0x60 + drift) & 0xF];
    line[9] = kHex[(0x8C - drift) >> 4];
    line[10] = kHex[(0x8C - drift) & 0xF];
    line[21] = kHex[(n >> 4) & 0xF];
    line[22] = kHex[n & 0xF];
    return line;
}

// A text of `lines` lines, `frames` of them frame lines spread evenly, each ended by CR LF.
// Every copyErrorEvery-th frame (none for 0) has a copy error in its temperature field, the
// channel that every refresh charts.
std::string BeaconText(int lines, int frames, int copyErrorEvery = 0) {
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 27);
    int frame = 0;
    for (int n = 0; n < lines; ++n) {
        const bool frameLine = (n + 1) * static_cast<long long>(frames) / lines !=
                               n * static_cast<long long>(frames) / lines;
        if (frameLine) {
            std::string line = FrameLine(++frame);
            if (copyErrorEvery > 0 && frame % copyErrorEvery == 0) {
                line[10] = 'T';
            }
            text += line;
        } else {
            text += "de SELVANO2 hk";
        }
        text += "\r\n";
    }
    return text;
}

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Lets the window take every event the change posted, then paints it all.
void UntilIdleAndPainted(QWidget& window) {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    window.repaint();
}

// Where in the text the operator types: before its first character, in the middle of its
// middle line, or after its last character.
enum class Place { Start, Middle, End };

void PutCursor(QPlainTextEdit& box, Place place) {
    QTextCursor cursor(box.document());
    switch (place) {
        case Place::Start:
            break;
        case Place::Middle: {
            const QTextBlock line = box.document()->findBlockByNumber(box.blockCount() / 2);
            cursor.setPosition(line.position() + line.length() / 2);
            break;
        }
        case Place::End:
            cursor.movePosition(QTextCursor::End);
            break;
    }
    box.setTextCursor(cursor);
}

// What a change costs: the time from the event until the window is idle and painted, and
// the processor time the program spent on it meanwhile. On a machine shared with other
// work the first grows with the load and the second does not.
struct Cost {
    double ms = 0;
    double cpuMs = 0;
};

class Stopwatch {
  public:
    Cost Elapsed() const {
        return {MillisecondsSince(start_),
                1000.0 * static_cast<double>(std::clock() - cpuStart_) / CLOCKS_PER_SEC};
    }

  private:
    std::clock_t cpuStart_ = std::clock();
    Clock::time_point start_ = Clock::now();
};

// The medians of `keys` keys typed into box until window is idle and painted: a letter,
// then a backspace that takes it away again, so that every other decode sees the same
// frames as the first.
Cost MedianKeyCost(QPlainTextEdit& box, QWidget& window, int keys) {
    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (int k = 0; k < keys; ++k) {
        const Stopwatch stopwatch;
        QTest::keyClick(&box, k % 2 == 0 ? Qt::Key_A : Qt::Key_Backspace);
        UntilIdleAndPainted(window);
        const Cost cost = stopwatch.Elapsed();
        times.push_back(cost.ms);
        cpuTimes.push_back(cost.cpuMs);
    }
    return {Median(std::move(times)), Median(std::move(cpuTimes))};
}

// The decoder window on a fresh program state, shown, with text in its input box.
class Window {
  public:
    explicit Window(const std::string& text) {
        form_.show();
        InputBox().setPlainText(QString::fromStdString(text));
        InputBox().setFocus();
        UntilIdleAndPainted(form_);
    }

    selvano::Form1& Form() { return form_; }
    QPlainTextEdit& InputBox() {
        return *form_.findChild<QPlainTextEdit*>(QStringLiteral("Text8"));
    }
    int Frames() const { return appState_.telemetry.FrameCount; }

  private:
    selvano::AppState appState_;
    selvano::QtMessageBoxes messageBoxes_;
    selvano::QtFileDialogs fileDialogs_;
    const QTemporaryDir settingsFolder_;  // the user's own settings stay untouched
    QSettings settings_{settingsFolder_.filePath(QStringLiteral("settings.ini")),
                        QSettings::IniFormat};
    selvano::Form1 form_{appState_, messageBoxes_, fileDialogs_, settings_};
};

// A bare text box of the window's size holding the same text: the floor that the text box
// itself sets on a keystroke.
class BareTextBox {
  public:
    BareTextBox(const std::string& text, const QPlainTextEdit& like) {
        box_.setFont(like.font());
        box_.resize(like.size());
        box_.show();
        box_.setPlainText(QString::fromStdString(text));
        box_.setFocus();
        UntilIdleAndPainted(box_);
    }

    QPlainTextEdit& Box() { return box_; }

  private:
    QPlainTextEdit box_;
};

// Each iteration's time is the median of `keys` keys typed into the window with the cursor
// at the benchmark's place; `cpu_ms` is their processor time. With a bare box, the same
// keys typed into it give `bare_ms`.
void TypeKeys(benchmark::State& state, Window& window, int keys, BareTextBox* bare = nullptr) {
    const auto place = static_cast<Place>(state.range(0));
    PutCursor(window.InputBox(), place);
    UntilIdleAndPainted(window.Form());
    if (bare != nullptr) {
        PutCursor(bare->Box(), place);
        UntilIdleAndPainted(bare->Box());
    }
    double cpuMs = 0;
    std::vector<double> bareMs;
    for (auto _ : state) {
        const Cost cost = MedianKeyCost(window.InputBox(), window.Form(), keys);
        state.SetIterationTime(cost.ms / 1000);
        cpuMs += cost.cpuMs;
        if (bare != nullptr) {
            bareMs.push_back(MedianKeyCost(bare->Box(), bare->Box(), keys).ms);
        }
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = window.Frames();
    if (bare != nullptr) {
        state.counters["bare_ms"] = Median(std::move(bareMs));
    }
}

void KeystrokeAt(benchmark::State& state, const std::string& text, double targetMs) {
    Window window(text);
    TypeKeys(state, window, 6);
    state.counters["target_ms"] = targetMs;
}

void PlaceArguments(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("start_middle_end")
        ->Arg(static_cast<int>(Place::Start))
        ->Arg(static_cast<int>(Place::Middle))
        ->Arg(static_cast<int>(Place::End))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void BM_Keystroke300Frames(benchmark::State& state) {
    KeystrokeAt(state, BeaconText(300, 300), 4);
}
BENCHMARK(BM_Keystroke300Frames)->Apply(PlaceArguments);

// Copy errors in every tenth frame, and in every frame: the chart marks each of them.
void BM_Keystroke300FramesWithCopyErrors(benchmark::State& state) {
    KeystrokeAt(state, BeaconText(300, 300, static_cast<int>(state.range(1))), 4);
}
BENCHMARK(BM_Keystroke300FramesWithCopyErrors)
    ->ArgNames({"start_middle_end", "every"})
    ->ArgsProduct({{static_cast<int>(Place::Middle)}, {10, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The most lines a text may hold; 300 of them frames.
void BM_Keystroke32768Lines(benchmark::State& state) {
    KeystrokeAt(state, BeaconText(32768, 300), 16);
}
BENCHMARK(BM_Keystroke32768Lines)->Apply(PlaceArguments);

// A million lines, beside a bare text box with the same text and the cursor at the same
// place: the window may take at most 150 ms more than the box itself (`bare_ms`).
void BM_Keystroke1MLinesBesideBareTextBox(benchmark::State& state) {
    constexpr double kOverBareMs = 150;
    const std::string text = BeaconText(1'000'000, 300);
    Window window(text);
    BareTextBox bare(text, window.InputBox());
    TypeKeys(state, window, 4, &bare);
    state.counters["target_ms"] = state.counters["bare_ms"] + kOverBareMs;
}
BENCHMARK(BM_Keystroke1MLinesBesideBareTextBox)
    ->ArgName("start_middle_end")
    ->Arg(static_cast<int>(Place::Start))
    ->Arg(static_cast<int>(Place::End))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3);

// One look at a followed log of 300,000 lines that has gained a frame line since the last
// one, until the window is idle and painted.
void BM_FollowLook300kLines(benchmark::State& state) {
    constexpr int kLines = 300'000;
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("beacon.log"));
    QFile log(path);
    log.open(QIODevice::WriteOnly);
    const std::string text = BeaconText(kLines, kLines);
    log.write(text.data(), static_cast<qint64>(text.size()));
    log.flush();

    Window window("");
    auto* follow = window.Form().findChild<selvano::LogFollowController*>(
        QStringLiteral("LogFollowController"));
    if (!follow->Start(path)) {
        state.SkipWithError("the log cannot be followed");
        return;
    }
    UntilIdleAndPainted(window.Form());
    int frame = kLines;
    double cpuMs = 0;
    for (auto _ : state) {
        const std::string line = FrameLine(++frame) + "\r\n";
        log.write(line.data(), static_cast<qint64>(line.size()));
        log.flush();
        const Stopwatch stopwatch;
        follow->Poll();
        UntilIdleAndPainted(window.Form());
        const Cost cost = stopwatch.Elapsed();
        state.SetIterationTime(cost.ms / 1000);
        cpuMs += cost.cpuMs;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["lines"] = window.InputBox().blockCount();
    state.counters["target_ms"] = 50;
}
BENCHMARK(BM_FollowLook300kLines)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ctrl+V of a million lines into the empty input box, until the window is idle and painted.
void BM_Paste1MLines(benchmark::State& state) {
    QApplication::clipboard()->setText(QString::fromStdString(BeaconText(1'000'000, 300)));
    Window window("");
    double cpuMs = 0;
    int frames = 0;
    for (auto _ : state) {
        const Stopwatch stopwatch;
        QTest::keySequence(&window.InputBox(), QKeySequence::Paste);
        UntilIdleAndPainted(window.Form());
        const Cost cost = stopwatch.Elapsed();
        state.SetIterationTime(cost.ms / 1000);
        cpuMs += cost.cpuMs;
        frames = window.Frames();
        window.InputBox().clear();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = frames;
    state.counters["target_ms"] = 8000;
    QApplication::clipboard()->clear();
}
BENCHMARK(BM_Paste1MLines)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    benchmark::Initialize(&argc, argv);
    QApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
