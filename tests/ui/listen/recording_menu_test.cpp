// File > Open recording...: the recording heard in a worker thread, the heard text put into
// the input box, and the characters heard uncertainly marked.
#include <QAction>
#include <QDir>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "beacon_lines.h"
#include "cli/recording_decode.h"
#include "common/reference_frame.h"
#include "common/sound_file.h"
#include "common/wav_file.h"
#include "form1_fixture.h"
#include "records/csv_writer.h"
#include "records/log_decoder.h"
#include "records/output_buffer.h"
#include "test_files.h"
#include "ui/frames/copy_error_marks.h"
#include "ui/listen/recording_opener.h"

namespace selvano {
namespace {

// Long enough for a worker on a busy machine; the waits end as soon as the work does.
constexpr int kWorkerTimeoutMs = 60000;

class RecordingMenu : public Form1Test {
  protected:
    RecordingMenu() { EXPECT_TRUE(folder.isValid()); }

    // samples written as a WAV file in the test's folder.
    QString Recording(const QString& name, const std::vector<float>& samples) const {
        const QString path = folder.filePath(name);
        WriteFile(path, testing_support::WavBytes(samples, testing_support::kShortPassRate));
        return path;
    }

    // The operator chooses File > Open recording... and picks path in the dialog; returns
    // the progress dialog that opens.
    QPointer<QProgressDialog> ChooseRecording(const QString& path) {
        fileDialogs.answers.push_back(path);
        Control<QAction>(QStringLiteral("MenuFileOpenRecording"))->trigger();
        return form.findChild<QProgressDialog*>();
    }

    bool WaitUntilOver(const QPointer<QProgressDialog>& progress) const {
        return QTest::qWaitFor([&] { return progress.isNull(); }, kWorkerTimeoutMs);
    }

    QString FirstLine() const { return Text8()->document()->firstBlock().text(); }

    QTemporaryDir folder;
};

TEST_F(RecordingMenu, HeardTextReplacesTheBoxAndIsDecoded) {
    SetText8(TextOf(CountedFrames(2)));
    const SynthesizedPass pass = testing_support::ShortPass();
    const QPointer<QProgressDialog> progress = ChooseRecording(Recording("pass.wav", pass.samples));

    ASSERT_EQ(fileDialogs.shown.size(), 1u);
    EXPECT_EQ(fileDialogs.shown.front().title, "Open recording");
    ASSERT_FALSE(progress.isNull());
    EXPECT_TRUE(progress->isModal() || progress->windowModality() != Qt::NonModal);
    // The window's thread is free while the worker hears: the text is still the old one.
    EXPECT_EQ(state.telemetry.FrameCount, 2);
    ASSERT_TRUE(WaitUntilOver(progress));

    EXPECT_TRUE(messageBoxes.shown.empty());
    EXPECT_EQ(FirstLine().toStdString(), pass.frames.front());
    EXPECT_TRUE(Text8()->toPlainText().contains(QStringLiteral("\nHK DE SELVANO2\n")));
    EXPECT_EQ(state.telemetry.FrameCount, static_cast<int>(pass.frames.size()));
    EXPECT_EQ(Text2()->text(), QStringLiteral("#1 / %1").arg(pass.frames.size()));

    // The exported frames name the recording they came from.
    const QString csv = folder.filePath("pass.csv");
    fileDialogs.answers.push_back(csv);
    Control<QAction>(QStringLiteral("MenuFileExportCsv"))->trigger();
    const std::string rows = ReadFile(csv);
    EXPECT_NE(rows.find("\n" + folder.filePath("pass.wav").toStdString() + ",1,1," +
                        pass.frames.front() + ","),
              std::string::npos)
        << rows;
}

TEST_F(RecordingMenu, CancelPartWayLeavesTheTextAsItWas) {
    SetText8(TextOf(CountedFrames(2)));
    const QString typed = Text8()->toPlainText();
    // The pass and a long quiet tail, so that Cancel comes well before the end.
    PassSettings settings;
    std::vector<float> samples = testing_support::ShortPass().samples;
    const std::vector<float> tail = SynthesizeNoise(600, settings);
    samples.insert(samples.end(), tail.begin(), tail.end());
    const QPointer<QProgressDialog> progress = ChooseRecording(Recording("long.wav", samples));
    ASSERT_FALSE(progress.isNull());

    ASSERT_TRUE(QTest::qWaitFor([&] { return progress.isNull() || progress->value() > 0; },
                                kWorkerTimeoutMs));
    ASSERT_FALSE(progress.isNull()) << "the worker ended before it could be cancelled";
    EXPECT_LT(progress->value(), progress->maximum());
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    cancel->click();
    ASSERT_TRUE(WaitUntilOver(progress));

    EXPECT_EQ(Text8()->toPlainText(), typed);
    EXPECT_EQ(state.telemetry.FrameCount, 2);
    EXPECT_TRUE(messageBoxes.shown.empty());
}

TEST_F(RecordingMenu, AFileThatIsNoRecordingIsNamedInAMessageBox) {
    SetText8(TextOf(CountedFrames(2)));
    const QString typed = Text8()->toPlainText();
    const QString path = folder.filePath("cut.wav");
    WriteFile(path, std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16));  // the header cut short
    ASSERT_TRUE(WaitUntilOver(ChooseRecording(path)));

    ASSERT_EQ(messageBoxes.shown.size(), 1u);
    EXPECT_EQ(messageBoxes.shown.front().icon, "warning");
    EXPECT_EQ(messageBoxes.shown.front().title, "Cannot decode the recording");
    EXPECT_TRUE(messageBoxes.shown.front().text.startsWith(path + ": cannot read this recording"))
        << messageBoxes.shown.front().text.toStdString();
    EXPECT_EQ(Text8()->toPlainText(), typed);
}

// A recording reaches the window by every way a log does: File > Open, a drop, the recent
// files and the command line all hear it rather than read its bytes as text.
TEST_F(RecordingMenu, ARecordingOpenedAsALogIsHeard) {
    const SynthesizedPass pass = testing_support::ShortPass();
    const QString path = Recording("pass.wav", pass.samples);
    fileDialogs.answers.push_back(path);
    Control<QAction>(QStringLiteral("MenuFileOpen"))->trigger();
    ASSERT_TRUE(WaitUntilOver(form.findChild<QProgressDialog*>()));
    EXPECT_EQ(state.telemetry.FrameCount, static_cast<int>(pass.frames.size()));
    EXPECT_EQ(FirstLine().toStdString(), pass.frames.front());
    EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("pass.wav - ")))
        << form.windowTitle().toStdString();

    // Given on the command line, it is heard again, not read as text.
    SetText8(TextOf(CountedFrames(2)));
    form.OpenBeaconLog(path);
    ASSERT_TRUE(WaitUntilOver(form.findChild<QProgressDialog*>()));
    EXPECT_EQ(state.telemetry.FrameCount, static_cast<int>(pass.frames.size()));
    EXPECT_TRUE(messageBoxes.shown.empty());
}

// A recording that holds no beacon is told, and the window names it as the source of the
// (empty) text rather than keeping the last log's name.
TEST_F(RecordingMenu, ARecordingWhereNothingIsHeardIsTold) {
    PassSettings settings;
    const QString path = Recording("quiet.wav", SynthesizeNoise(3, settings));
    ASSERT_TRUE(WaitUntilOver(ChooseRecording(path)));
    EXPECT_TRUE(messageBoxes.shown.empty());
    EXPECT_EQ(Label1()->text(), "Nothing was heard in quiet.wav");
    EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("quiet.wav - ")))
        << form.windowTitle().toStdString();
}

// What the command line says of a recording (here a header that promised no audio) the
// window says in its status line, beside the frames heard.
TEST_F(RecordingMenu, WhatTheRecordingGotWrongIsTold) {
    const SynthesizedPass pass = testing_support::ShortPass();
    const QString path = folder.filePath("unsized.wav");
    WriteFile(path, testing_support::WithUnsizedData(
                        testing_support::WavBytes(pass.samples, testing_support::kShortPassRate)));
    ASSERT_TRUE(WaitUntilOver(ChooseRecording(path)));
    EXPECT_TRUE(messageBoxes.shown.empty());
    EXPECT_EQ(state.telemetry.FrameCount, static_cast<int>(pass.frames.size()));
    // Shortened to the status line's width, it is whole in its tool tip.
    const QString told = Label1()->toolTip().isEmpty() ? Label1()->text() : Label1()->toolTip();
    EXPECT_TRUE(told.startsWith(
        path + QStringLiteral(": the header says the recording holds no audio, yet ")))
        << told.toStdString();
}

// The window's CSV of a recording is the command line's for the same file: the same place
// in the recording, the same lowest confidences and the same suspect fields.
TEST_F(RecordingMenu, TheExportedCsvOfARecordingIsTheCommandLines) {
    PassSettings settings;
    settings.frames = 4;
    settings.snr_db = -4;  // some characters heard uncertainly
    const QString path = Recording("noisy.wav", SynthesizePass(settings).samples);
    ASSERT_TRUE(WaitUntilOver(ChooseRecording(path)));
    const QString csv = folder.filePath("noisy.csv");
    fileDialogs.answers.push_back(csv);
    Control<QAction>(QStringLiteral("MenuFileExportCsv"))->trigger();

    OutputBuffer out;
    CsvWriter writer;
    writer.Begin(out.Text());
    LogDecoder decoder(writer, out);
    int openError = 0;
    const std::unique_ptr<cli::OpenedInput> input =
        cli::OpenedInput::Open(path.toStdString(), openError);
    ASSERT_NE(input, nullptr);
    const cli::RecordingOutcome heard =
        cli::DecodeRecording(*input, path.toStdString(), decoder, std::nullopt);
    ASSERT_EQ(heard.error, "");
    ASSERT_GT(decoder.FrameCount(), 0u);
    EXPECT_EQ(ReadFile(csv), out.Text());
}

// The reference frame as heard, every character sure but those given.
ReceivedLine HeardFrame(const std::string& text, std::vector<std::pair<int, float>> unsure) {
    ReceivedLine line{.text = text, .confidence = std::vector<float>(text.size(), 0.96F)};
    for (const auto& [position, confidence] : unsure) {
        line.confidence[static_cast<std::size_t>(position - 1)] = confidence;
    }
    line.is_frame = true;
    return line;
}

class HeardMarks : public RecordingMenu {
  protected:
    RecordingOpener& Opener() const { return *form.findChild<RecordingOpener*>(); }
};

TEST_F(HeardMarks, AFieldWithAnUncertainCharacterIsMarkedWithItsConfidence) {
    const std::string& frame = testing_support::kReferenceFrame;
    // Position 9 is the current's second character; 0.314 shows as 31 %.
    Opener().ShowHeard({ReceivedLine{.text = "HK DE SELVANO2", .confidence = {}},
                        HeardFrame(frame, {{9, 0.314F}})});
    EXPECT_EQ(FirstLine(), "HK DE SELVANO2");
    ASSERT_EQ(state.telemetry.FrameCount, 1);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(Text1(k)->toolTip().isEmpty(), k != 3) << k;
    }
    EXPECT_EQ(Text1(3)->toolTip(), R"(heard uncertainly ("80", 31 %))");
    EXPECT_EQ(Text1(3)->palette().color(QPalette::Text), kSuspectTextColour);

    // Edited, the line is no longer the one heard: the mark goes.
    SetText8(TextOf({testing_support::FrameWith(12, "0002")}));
    EXPECT_TRUE(Text1(3)->toolTip().isEmpty());
}

TEST_F(HeardMarks, ALetterInAnUncertainFieldShowsTheLetter) {
    Opener().ShowHeard({HeardFrame(testing_support::FrameWith(8, "8T"), {{9, 0.2F}})});
    EXPECT_EQ(Text1(3)->toolTip(), R"(received "8T", not a hexadecimal number)");
}

}  // namespace
}  // namespace selvano
