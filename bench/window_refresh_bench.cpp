// Time from a change of the input box to the end of the window's refresh: the decode of the
// whole text, indicator, scroll range, value panel, channel selection and chart fill, as on
// every keystroke. Runs headless on the offscreen platform unless another one is chosen.
#include <QApplication>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <string>

#include "ui/app_state.h"
#include "ui/file_dialogs.h"
#include "ui/form1.h"
#include "ui/message_boxes.h"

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
    int frame = 0;
    for (int n = 0; n < lines; ++n) {
        const bool frameLine = (n + 1) * frames / lines != n * frames / lines;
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

// Each iteration is one change of the box: a space typed at the end of the text, or taken
// away again, so that every decode sees the same frames.
void TypeAtTheEnd(benchmark::State& state, const std::string& text, bool paint) {
    selvano::AppState appState;
    selvano::QtMessageBoxes messageBoxes;
    selvano::QtFileDialogs fileDialogs;
    const QTemporaryDir settingsFolder;  // the user's own settings stay untouched
    QSettings settings(settingsFolder.filePath(QStringLiteral("settings.ini")),
                       QSettings::IniFormat);
    selvano::Form1 form(appState, messageBoxes, fileDialogs, settings);
    form.show();
    auto* text8 = form.findChild<QPlainTextEdit*>(QStringLiteral("Text8"));
    text8->setPlainText(QString::fromStdString(text));
    QApplication::processEvents();
    QTextCursor end(text8->document());
    end.movePosition(QTextCursor::End);
    bool typed = false;
    for (auto _ : state) {
        if (typed) {
            end.deletePreviousChar();
        } else {
            end.insertText(QStringLiteral(" "));
        }
        typed = !typed;
        if (paint) {
            QApplication::processEvents();  // repaint of every control the refresh touched
        }
    }
    state.counters["frames"] = appState.telemetry.FrameCount;
}

void BM_Refresh300Frames(benchmark::State& state) {
    TypeAtTheEnd(state, BeaconText(300, 300), false);
}
BENCHMARK(BM_Refresh300Frames)->Unit(benchmark::kMillisecond);

// Copy errors in every tenth frame, and in every frame: the chart marks each of them.
void BM_Refresh300FramesWithCopyErrors(benchmark::State& state) {
    TypeAtTheEnd(state, BeaconText(300, 300, static_cast<int>(state.range(0))), false);
}
BENCHMARK(BM_Refresh300FramesWithCopyErrors)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

// The most lines a text may hold; 300 of them frames.
void BM_Refresh32768Lines(benchmark::State& state) {
    TypeAtTheEnd(state, BeaconText(32768, 300), false);
}
BENCHMARK(BM_Refresh32768Lines)->Unit(benchmark::kMillisecond);

// The same, until the window has been painted again.
void BM_RefreshAndPaint300Frames(benchmark::State& state) {
    TypeAtTheEnd(state, BeaconText(300, 300), true);
}
BENCHMARK(BM_RefreshAndPaint300Frames)->Unit(benchmark::kMillisecond);

void BM_RefreshAndPaint300FramesWithCopyErrors(benchmark::State& state) {
    TypeAtTheEnd(state, BeaconText(300, 300, static_cast<int>(state.range(0))), true);
}
BENCHMARK(BM_RefreshAndPaint300FramesWithCopyErrors)
    ->Arg(10)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_RefreshAndPaint32768Lines(benchmark::State& state) {
    TypeAtTheEnd(state, BeaconText(32768, 300), true);
}
BENCHMARK(BM_RefreshAndPaint32768Lines)->Unit(benchmark::kMillisecond);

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
