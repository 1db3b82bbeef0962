// The history window's figures, each beside its target: one channel read from an archive
// of a million frames (several years of a busy station; counted apart from drawing, step by
// step as the window's reader takes them), the
// view of all of them drawn, and a zoom or pan step from the real wheel or key event until
// the view is painted again. Runs headless on the offscreen platform, whose backing store
// paints into an image, unless another platform is chosen. A plain program: arguments are
// ignored.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include "archive/archive_file.h"
#include "archive/channel_series.h"
#include "ui/history/history_points.h"
#include "ui/history/history_view.h"

namespace {

using namespace selvano;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFrames = 1000000;
constexpr std::size_t kBatch = 50000;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Passes of 60 frames ten seconds apart, one every 100 minutes, the voltage and the
// temperature drifting from frame to frame; a few frames of another station.
std::vector<ArchivedFrame> Frames(std::size_t first, std::size_t count, std::int64_t startMs) {
    std::vector<ArchivedFrame> frames;
    frames.reserve(count);
    const FrameSource source{FrameSourceKind::Recording, "/home/op/passes/pass.wav"};
    for (std::size_t i = first; i < first + count; ++i) {
        const std::int64_t ms = startMs + static_cast<std::int64_t>(i / 60) * 6000000 +
                                static_cast<std::int64_t>(i % 60) * 10000;
        char line[32];
        std::snprintf(line, sizeof line, "SEL01%02X87%02X%07X000305",
                      0xC0 + static_cast<unsigned>(i / 60 % 32),
                      0x70 + static_cast<unsigned>(i % 60), static_cast<unsigned>(i));
        const bool other = i % 97 == 0;
        frames.push_back(ArchivedFrame{line, ReceptionTime(std::chrono::milliseconds(ms)), source,
                                       other ? "SATNOGS-1" : "K1ABC", !other,
                                       0.3F + static_cast<float>(i % 50) / 70});
    }
    return frames;
}

void Row(const char* what, double value, const char* target) {
    std::printf("%-62s %10.2f ms   %s\n", what, value, target);
}

struct Timings {
    double median;
    double worst;
    double cpuMedian;  // the processor time of this program, which other programs leave alone
};

// Runs step (an event and the repaint it asks for) `times` times.
Timings Time(int times, const std::function<void()>& step) {
    std::vector<double> ms;
    std::vector<double> cpu;
    for (int i = 0; i < times; ++i) {
        const auto start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        step();
        cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        ms.push_back(MillisecondsSince(start));
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms[ms.size() / 2], ms.back(), cpu[cpu.size() / 2]};
}

void Rows(const char* what, const Timings& timings, const char* target) {
    char line[96];
    std::snprintf(line, sizeof line, "%s, median", what);
    Row(line, timings.median, target);
    std::snprintf(line, sizeof line, "%s, worst", what);
    Row(line, timings.worst, "");
    std::snprintf(line, sizeof line, "%s, processor time (median)", what);
    Row(line, timings.cpuMedian, "");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const std::filesystem::path file =
        std::filesystem::path(folder.path().toStdString()) / "archive.sqlite";
    auto store = OpenArchive(file);
    if (!store) {
        std::fprintf(stderr, "%s\n", store.error().c_str());
        return 1;
    }
    const std::int64_t startMs = 1735689600000;  // 2025-01-01
    for (std::size_t first = 0; first < kFrames; first += kBatch) {
        if (auto stored = (*store)->Store(Frames(first, kBatch, startMs)); !stored) {
            std::fprintf(stderr, "%s\n", stored.error().c_str());
            return 1;
        }
    }

    std::printf("History view over %zu archived frames (%.1f years)\n", kFrames,
                kFrames / 60.0 * 100 / 60 / 24 / 365.25);
    // What the window's reader does off the window's thread, step by step.
    auto readStart = Clock::now();
    const auto count = (*store)->FrameCount();
    const double countMs = MillisecondsSince(readStart);
    readStart = Clock::now();
    auto series = ReadChannel(**store, {}, 4);
    const double readMs = MillisecondsSince(readStart);
    if (!count || !series) {
        std::fprintf(stderr, "%s\n", count ? series.error().c_str() : count.error().c_str());
        return 1;
    }
    readStart = Clock::now();
    HistoryPoints points = PointsOfSeries(std::move(*series));
    const double pointsMs = MillisecondsSince(readStart);
    Row("count the archive's frames (the window's \"Reading N frames\")", countMs, "");
    Row("read one channel from the archive", readMs, "target <= 50 ms");
    Row("make the view's points of it", pointsMs, "");
    Row("the whole read, off the window's thread", countMs + readMs + pointsMs, "");

    HistoryView view;
    view.resize(1200, 600);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::fprintf(stderr, "the view was never shown\n");
        return 1;
    }
    view.SetPoints(std::move(points), QStringLiteral("Battery Temp"), QStringLiteral("C"));
    const Timings draw = Time(15, [&] { view.repaint(); });
    Rows("draw every frame", draw, "target <= 100 ms");

    const QPointF at(500, 300);
    const auto wheel = [&](int delta) {
        QWheelEvent event(at, view.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
        view.repaint();
    };
    // From a year and more down to under a day and back.
    const Timings zoomIn = Time(40, [&] { wheel(120); });
    const Timings zoomOut = Time(40, [&] { wheel(-120); });
    Rows("zoom in by the wheel, painted", zoomIn, "target <= 16 ms");
    Rows("zoom out by the wheel, painted", zoomOut, "target <= 16 ms");

    // Over every frame and over one day of them, back and forth so the view stays on them.
    QTest::keyClick(&view, Qt::Key_Home);
    int step = 0;
    const auto panKeys = [&] {
        QTest::keyClick(&view, (step++ / 5) % 2 == 0 ? Qt::Key_Right : Qt::Key_Left);
        view.repaint();
    };
    const Timings panKey = Time(40, panKeys);
    view.ShowSpan(view.StartMs() + view.SpanMs() / 2, 86400000.0);
    const Timings panDay = Time(40, panKeys);
    Rows("pan by the arrow key over every frame, painted", panKey, "target <= 16 ms");
    Rows("pan by the arrow key over a day, painted", panDay, "target <= 16 ms");

    QTest::keyClick(&view, Qt::Key_Home);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(600, 300));
    int x = 600;
    const Timings drag = Time(40, [&] {
        x += (step++ / 10) % 2 == 0 ? 10 : -10;
        QTest::mouseMove(&view, QPoint(x, 300));
        view.repaint();
    });
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(x, 300));
    Rows("pan by a drag over every frame, painted", drag, "target <= 16 ms");
    return 0;
}
