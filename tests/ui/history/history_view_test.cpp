// The history window driven through its widgets: it reads the archive off its thread and
// draws what decoding the lines draws; zoom and pan by wheel, keys and drag keep the time
// under the mouse where it was; hovering names the frame, read from the archive; a range
// selected with Shift and a drag is exported as CSV with the frames of that range only.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "line_decoding_store.h"
#include "recording_message_boxes.h"
#include "scripted_file_dialogs.h"
#include "ui/history/history_view.h"
#include "ui/history/history_window.h"

namespace selvano {
namespace {

constexpr std::int64_t kMinute = 60'000;
// 2026-11-14 18:00:00 UTC.
constexpr std::int64_t kPassStartMs = 1'794'679'200'000;

// Frames of one station a minute apart, their voltage field rising by one step each.
std::vector<ArchivedFrame> MinuteFrames(int count, std::int64_t startMs) {
    std::vector<ArchivedFrame> frames;
    for (int n = 0; n < count; ++n) {
        char line[32];
        std::snprintf(line, sizeof line, "SEL01%02X868C0001E25E00031F", 0x80 + n);
        frames.push_back({line,
                          ReceptionTime(std::chrono::milliseconds(startMs + n * kMinute)),
                          {FrameSourceKind::Log, "pass.log"},
                          "K1ABC",
                          true,
                          std::nullopt});
    }
    return frames;
}

class HistoryWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        auto store = OpenArchive(Archive());
        ASSERT_TRUE(store) << store.error();
        ASSERT_TRUE((*store)->Store(MinuteFrames(10, kPassStartMs)));
        // A second pass an hour later.
        ASSERT_TRUE((*store)->Store(MinuteFrames(10, kPassStartMs + 60 * kMinute)));
        window = std::make_unique<HistoryWindow>(Archive(), fileDialogs, messageBoxes);
        window->resize(1000, 500);
        window->show();
        window->findChild<QComboBox*>(QStringLiteral("HistoryChannel"))->setCurrentIndex(2);
        window->Reload();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Reading(); }, 10000));
    }

    std::filesystem::path Archive() const {
        return std::filesystem::path(folder.path().toStdString()) / "archive.sqlite";
    }
    HistoryView& View() const { return *window->View(); }

    void Wheel(double x, int delta) {
        const QPointF at(x, View().PlotRect().center().y());
        QWheelEvent event(at, View().mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&View(), &event);
    }

    QPoint At(double x) const {
        return QPoint(static_cast<int>(x), View().PlotRect().center().y());
    }

    QTemporaryDir folder;
    RecordingMessageBoxes messageBoxes;
    ScriptedFileDialogs fileDialogs;
    std::unique_ptr<HistoryWindow> window;
};

TEST_F(HistoryWindowTest, ShowsEveryFrameOfTheChannelAtFirst) {
    ASSERT_EQ(View().Points().size(), 20u);
    EXPECT_LE(View().StartMs(), static_cast<double>(kPassStartMs));
    EXPECT_GE(View().StartMs() + View().SpanMs(), static_cast<double>(kPassStartMs + 69 * kMinute));
    // The voltage of the first frame: 0x80 / 51 volts.
    EXPECT_DOUBLE_EQ(View().Points().values[0], 0x80 / 51.0);
}

// Each step keeps the time under x at x (the wheel and the keys zoom about the mouse),
// and a drag moves the time under its start to its end.
TEST_F(HistoryWindowTest, ZoomAndPanKeepTheTimeUnderTheMouse) {
    const double x = View().PlotRect().left() + 300.0;
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"wheel in", [&] { Wheel(x, 120); }},
        {"wheel in twice", [&] { Wheel(x, 240); }},
        {"wheel out", [&] { Wheel(x, -120); }},
        {"plus key",
         [&] {
             QTest::mouseMove(&View(), At(x));
             QTest::keyClick(&View(), Qt::Key_Plus);
         }},
        {"minus key",
         [&] {
             QTest::mouseMove(&View(), At(x));
             QTest::keyClick(&View(), Qt::Key_Minus);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const double before = View().TimeAt(x);
        const double span = View().SpanMs();
        step.act();
        EXPECT_NE(View().SpanMs(), span);
        EXPECT_NEAR(View().TimeAt(x), before, 1.0);
    }

    const double from = View().TimeAt(x);
    QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, At(x));
    QTest::mouseMove(&View(), At(x + 120));
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, At(x + 120));
    EXPECT_NEAR(View().TimeAt(x + 120), from, 1.0);

    const double start = View().StartMs();
    QTest::keyClick(&View(), Qt::Key_Right);
    EXPECT_NEAR(View().StartMs(), start + View().SpanMs() / 10, 1.0);
    QTest::keyClick(&View(), Qt::Key_Home);
    EXPECT_LE(View().StartMs(), static_cast<double>(kPassStartMs));
}

TEST_F(HistoryWindowTest, ZoomStopsAtOneMinute) {
    for (int i = 0; i < 60; ++i) {
        Wheel(View().PlotRect().center().x(), 120);
    }
    EXPECT_DOUBLE_EQ(View().SpanMs(), HistoryView::kShortestSpanMs);
}

TEST_F(HistoryWindowTest, HoveringAFrameShowsIt) {
    const std::int64_t ms = kPassStartMs + 60 * kMinute + 3 * kMinute;  // second pass, 4th frame
    View().repaint();  // the value axis of what is shown
    const QRect plot = View().PlotRect();
    // The voltages span 0x80..0x89 over 51; the fourth frame's is 0x83 / 51.
    const auto& values = View().Points().values;
    const double lowest = *std::min_element(values.begin(), values.end());
    const double highest = *std::max_element(values.begin(), values.end());
    const double share = (0x83 / 51.0 - lowest) / (highest - lowest);
    // The axis leaves 6 % of the spread above and below.
    const double y = plot.bottom() - (0.06 + share) / 1.12 * (plot.height() - 1);
    QTest::mouseMove(&View(), QPoint(static_cast<int>(std::lround(View().XOf(double(ms)))),
                                     static_cast<int>(std::lround(y))));
    ASSERT_TRUE(View().HoveredPoint().has_value());
    EXPECT_EQ(View().Points().receivedMs[*View().HoveredPoint()], ms);
    const std::string text = View().HoverText().toStdString();
    EXPECT_NE(text.find("2026-11-14 19:03:00 UTC"), std::string::npos) << text;
    EXPECT_NE(text.find("K1ABC"), std::string::npos) << text;
    // The frame's line and sources come from the archive a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(View().HoverText().contains(QStringLiteral("pass.log")), 10000);
    EXPECT_TRUE(View().HoverText().contains(QStringLiteral("SEL0183868C0001E25E00031F")))
        << View().HoverText().toStdString();
}

TEST_F(HistoryWindowTest, TheSelectedRangeIsExportedAsCsv) {
    // From half a minute before the second pass's third frame to just after its sixth.
    const double from = kPassStartMs + 60 * kMinute + 1.5 * kMinute;
    const double to = kPassStartMs + 60 * kMinute + 5.2 * kMinute;
    View().ShowSpan(kPassStartMs + 55 * kMinute, 20 * kMinute);
    QTest::mousePress(&View(), Qt::LeftButton, Qt::ShiftModifier, At(View().XOf(from)));
    QTest::mouseMove(&View(), At(View().XOf(to)));
    QTest::mouseRelease(&View(), Qt::LeftButton, Qt::ShiftModifier, At(View().XOf(to)));
    ASSERT_TRUE(View().Selection().has_value());

    const QString path = folder.filePath(QStringLiteral("range.csv"));
    fileDialogs.answers.push_back(path);
    window->findChild<QPushButton*>(QStringLiteral("HistoryExport"))->click();
    EXPECT_TRUE(messageBoxes.shown.empty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();  // the header and 4 frames
    EXPECT_TRUE(lines[0].contains(QStringLiteral("received_utc")));
    const char* expected[] = {"SEL0182868C", "SEL0183868C", "SEL0184868C", "SEL0185868C"};
    for (int n = 0; n < 4; ++n) {
        EXPECT_TRUE(lines[n + 1].contains(QString::fromLatin1(expected[n]))) << n;
        EXPECT_TRUE(lines[n + 1].startsWith(QStringLiteral("K1ABC"))) << n;
    }
}

// Two stations' frames, some heard uncertainly, one a copy error: the window reads them
// off its thread (the status says so meanwhile) and shows the points, marks and stations
// that decoding every line gives, column for column.
TEST(HistoryWindowRead, ReadsOffItsThreadWhatDecodingTheLinesGives) {
    QTemporaryDir folder;
    const auto archive = std::filesystem::path(folder.path().toStdString()) / "archive.sqlite";
    std::vector<ArchivedFrame> frames = MinuteFrames(40, kPassStartMs);
    for (std::size_t n = 0; n < frames.size(); ++n) {
        if (n % 3 == 0) {
            frames[n].lowestConfidence = 0.2F + 0.1F * static_cast<float>(n % 9);
        }
        if (n % 5 == 0) {
            frames[n].station = "DL0XYZ";
            frames[n].ownStation = false;
        }
    }
    frames[7].line[6] = 'T';  // a dash heard for a digit of the voltage
    {
        auto store = OpenArchive(archive);
        ASSERT_TRUE(store) << store.error();
        ASSERT_TRUE((*store)->Store(frames));
    }
    RecordingMessageBoxes messageBoxes;
    ScriptedFileDialogs fileDialogs;
    HistoryWindow window(archive, fileDialogs, messageBoxes);
    window.resize(900, 400);
    window.show();
    window.findChild<QComboBox*>(QStringLiteral("HistoryChannel"))->setCurrentIndex(2);
    const auto* status = window.findChild<QLabel*>(QStringLiteral("HistoryStatus"));
    EXPECT_TRUE(window.Reading());
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Reading")))
        << status->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Reading(); }, 10000));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("40 frame(s)")))
        << status->text().toStdString();

    auto store = OpenArchive(archive);
    ASSERT_TRUE(store) << store.error();
    testing_support::LineDecodingStore lines(**store);
    const auto decoded = ReadHistoryPoints(lines, {}, 2);
    ASSERT_TRUE(decoded) << decoded.error();
    const HistoryPoints& shown = window.View()->Points();
    ASSERT_EQ(shown.size(), decoded->size());
    EXPECT_EQ(shown.receivedMs, decoded->receivedMs);
    EXPECT_EQ(shown.values, decoded->values);
    EXPECT_EQ(shown.marks, decoded->marks);
    std::size_t suspect = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown.StationOf(i), decoded->StationOf(i)) << i;
        suspect += (shown.marks[i] & kPointSuspect) != 0 ? 1 : 0;
    }
    EXPECT_GT(suspect, 1u);
    const ColumnSpan span{static_cast<double>(kPassStartMs), 60'000.0, 50};
    const auto columns = ReduceToColumns(shown, span);
    const auto expected = ReduceToColumns(*decoded, span);
    ASSERT_EQ(columns.size(), expected.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(columns[c].own.lowest, expected[c].own.lowest);
        EXPECT_EQ(columns[c].own.highest, expected[c].own.highest);
        EXPECT_EQ(columns[c].other.highest, expected[c].other.highest);
        EXPECT_EQ(columns[c].suspect.lowest, expected[c].suspect.lowest);
        EXPECT_EQ(columns[c].ownJoinsPrevious, expected[c].ownJoinsPrevious);
        EXPECT_EQ(columns[c].passStarts, expected[c].passStarts);
    }
}

// An archive that cannot be read is told in words, and the view stays empty.
TEST(HistoryWindowRead, AnArchiveThatCannotBeReadIsTold) {
    QTemporaryDir folder;
    const auto archive = std::filesystem::path(folder.path().toStdString()) / "archive.sqlite";
    {
        std::ofstream damaged(archive, std::ios::binary);
        damaged << std::string(8192, 'x');
    }
    RecordingMessageBoxes messageBoxes;
    ScriptedFileDialogs fileDialogs;
    HistoryWindow window(archive, fileDialogs, messageBoxes);
    window.show();
    window.Reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Reading(); }, 10000));
    const QString status = window.findChild<QLabel*>(QStringLiteral("HistoryStatus"))->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("The archive cannot be read: ")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("damaged"))) << status.toStdString();
    EXPECT_EQ(window.View()->Points().size(), 0u);
}

}  // namespace
}  // namespace selvano
