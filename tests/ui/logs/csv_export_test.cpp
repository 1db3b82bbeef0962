/*
 * Tests File > Export CSV in the main window: the written file must equal TextToCsv of the box's
 * text and its source path, and a failed write must show exactly one warning while leaving the
 * folder and status line as they were. It also checks that an existing file is replaced only when
 * the replace question is answered yes, and that a cap on file size never damages the earlier
 * file. The fixture's fake file dialogs take queued paths from answers and record what they
 * showed; TextToCsv's frame count is also checked on its own.
 */
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "beacon_lines.h"
#include "common/file_size_limit.h"
#include "form1_fixture.h"
#include "records/text_to_csv.h"
#include "test_files.h"
#include "ui/logs/csv_export.h"

namespace selvano {
namespace {

// Path of the sample log, taken from the SELVANO_SAMPLE_LOG macro.
const QString kSampleLog = QStringLiteral(SELVANO_SAMPLE_LOG);

class ExportCsv : public Form1Test {
  protected:
    ExportCsv() { EXPECT_TRUE(folder.isValid()); }

    // The operator chooses File > Export CSV... and picks path in the dialog.
    void ChooseToExport(const QString& path) {
        // The path is queued before the action fires, because the fake dialog takes its answer
        // from the queue when it opens.
        fileDialogs.answers.push_back(path);
        Control<QAction>(QStringLiteral("MenuFileExportCsv"))->trigger();
    }

    // Hidden entries are included so that a leftover dot-named temporary file would still show up.
    QStringList FolderEntries() const {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir folder;
};

TEST_F(ExportCsv, WritesTheCommandLinesCsvWithTheLogsPathAsFile) {
    form.OpenBeaconLog(kSampleLog);
    const QString out = folder.filePath("pass.csv");
    ChooseToExport(out);

    EXPECT_TRUE(messageBoxes.shown.empty());
    const std::string csv = ReadFile(out);
    // The expected output is the command line's conversion, with the log's path in the file
    // column.
    EXPECT_EQ(csv, TextToCsv(ReadFile(kSampleLog), kSampleLog.toStdString()).csv);
    // 31 line ends: the header line and one row for each of the 30 frames.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 31);  // a header and 30 frames
    EXPECT_EQ(Label1()->text(), "30 frames exported to pass.csv");
    EXPECT_EQ(fileDialogs.shown.front().title, "Export CSV");

    // An edit keeps the path: it says where the text came from.
    Text8()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Text8(), "73");
    ChooseToExport(out);
    // The typed "73" is appended to the log's text, and the CSV still names the log as its file.
    EXPECT_EQ(ReadFile(out), TextToCsv(ReadFile(kSampleLog) + "73", kSampleLog.toStdString()).csv);
}

// A frame of the window holds on to values of earlier frames where a field fails; the CSV
// leaves the field empty, as the command line does.
TEST_F(ExportCsv, TypedTextHasNoFileAndFailedFieldsStayEmpty) {
    FrameFields copyError;
    // A 'T' data type makes the second frame a copy error, whose first value in the window reads
    // 0.0.
    copyError.dataType = 'T';
    SetText8(TextOf({FrameLine({}), FrameLine(copyError)}));
    ASSERT_EQ(state.telemetry.Frames.Find(2)->Value[0], 0.0);
    const QString out = folder.filePath("typed.csv");
    ChooseToExport(out);

    // With no source file, the save dialog starts at frames.csv in the current directory.
    EXPECT_EQ(fileDialogs.shown.front().start, QDir(QDir::currentPath()).filePath("frames.csv"));
    const std::string csv = ReadFile(out);
    EXPECT_EQ(csv, TextToCsv(TextOf({FrameLine({}), FrameLine(copyError)}), "").csv);
    // Frame 2: no file, line 2, frame 2, its raw text, and no data type.
    EXPECT_NE(csv.find("\n,2,2," + FrameLine(copyError) + ",,1,"), std::string::npos) << csv;
    EXPECT_EQ(Label1()->text(), "2 frames exported to typed.csv");

    SetText8(TextOf({FrameLine({})}));
    ChooseToExport(out);
    // One frame takes the singular wording.
    EXPECT_EQ(Label1()->text(), "1 frame exported to typed.csv");
}

// One unwritable target: a label for test output, a path relative to the test's folder, and a word
// the error text must contain, ignoring case.
struct Unwritable {
    const char* what;
    const char* path;  // inside the test's folder, which holds a regular file "file.txt"
    const char* reason;
};

// Lets gtest name each parameter by its label instead of dumping its bytes.
void PrintTo(const Unwritable& c, std::ostream* os) {
    *os << c.what;
}

class ExportFailure : public ExportCsv, public testing::WithParamInterface<Unwritable> {};

TEST_P(ExportFailure, IsToldInAMessageBoxAndLeavesNoFile) {
    WriteFile(folder.filePath("file.txt"), "not a folder\n");
    // "taken" is a folder, the target of the onto-a-folder case.
    QDir(folder.path()).mkdir("taken");
    // Recorded before the export so the check below can spot any stray file it leaves.
    const QStringList entriesBefore = FolderEntries();
    SetText8(TextOf(CountedFrames(3)));
    // A known status text, which a failed export must leave as it is.
    Label1()->setText("status");
    const QString out = folder.filePath(GetParam().path);
    ChooseToExport(out);

    ASSERT_EQ(messageBoxes.shown.size(), 1u);
    const auto& box = messageBoxes.shown.front();
    EXPECT_EQ(box.icon, "warning");
    EXPECT_TRUE(box.text.startsWith("The file \"" + QDir::toNativeSeparators(out) +
                                    "\" could not be written: "))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(GetParam().reason, Qt::CaseInsensitive))
        << box.text.toStdString();
    EXPECT_FALSE(QFileInfo(out).isFile());
    EXPECT_EQ(FolderEntries(), entriesBefore);  // no temporary file left behind either
    EXPECT_EQ(ReadFile(folder.filePath("file.txt")), "not a folder\n");
    EXPECT_EQ(Label1()->text(), "status");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExportFailure,
    testing::Values(Unwritable{"under a regular file", "file.txt/frames.csv", "not a directory"},
                    Unwritable{"in a missing folder", "missing/frames.csv", "no such file"},
                    Unwritable{"onto a folder", "taken", "directory"}));

TEST_F(ExportCsv, AnExistingFileIsReplacedOnlyWhenTheOperatorAgrees) {
    const QString out = folder.filePath("frames.csv");
    WriteFile(out, "kept\n");
    SetText8(TextOf(CountedFrames(2)));

    // The fake dialog answers no when asked whether to replace the file.
    fileDialogs.replaceExisting = false;
    ChooseToExport(out);
    EXPECT_EQ(fileDialogs.askedToReplace, std::vector<QString>{out});
    EXPECT_EQ(ReadFile(out), "kept\n");
    // Nothing was written, so no export message reaches the status line.
    EXPECT_TRUE(Label1()->text().isEmpty());

    fileDialogs.replaceExisting = true;
    ChooseToExport(out);
    EXPECT_EQ(ReadFile(out), TextToCsv(TextOf(CountedFrames(2)), "").csv);
    EXPECT_EQ(Label1()->text(), "2 frames exported to frames.csv");
    EXPECT_TRUE(messageBoxes.shown.empty());
}

class ExportOntoAFullDisk : public ExportCsv, public testing::WithParamInterface<int> {};

// A small export fits in the file's buffer and a large one does not: neither may empty the
// earlier file or claim success.
TEST_P(ExportOntoAFullDisk, KeepsTheEarlierFileAndTellsWhy) {
    const QString out = folder.filePath("old.csv");
    WriteFile(out, "kept\n");
    SetText8(TextOf(CountedFrames(GetParam())));
    Label1()->setText("status");
    fileDialogs.replaceExisting = true;
    {
        // The 512-byte cap on file size holds only inside these braces, so the checks that read
        // files afterwards are not limited by it.
        const testing_support::FileSizeLimit fullDisk(512);
        ChooseToExport(out);
    }

    ASSERT_EQ(messageBoxes.shown.size(), 1u);
    EXPECT_TRUE(messageBoxes.shown.front().text.endsWith("could not be written: File too large."))
        << messageBoxes.shown.front().text.toStdString();
    EXPECT_EQ(ReadFile(out), "kept\n");
    // The earlier file is the only entry left; no temporary file remains.
    EXPECT_EQ(FolderEntries(), QStringList{"old.csv"});
    EXPECT_EQ(Label1()->text(), "status");
}

// Thirty frames form the small export and three hundred the large one.
INSTANTIATE_TEST_SUITE_P(Frames, ExportOntoAFullDisk, testing::Values(30, 300));

TEST(TextToCsvFrames, CountsTheLinesThatAreFrames) {
    const auto frames = [](const std::string& text) { return TextToCsv(text, "").frames; };
    const std::string frame = FrameWithCounter(1);
    EXPECT_EQ(frames(""), 0u);
    EXPECT_EQ(frames(frame), 1u);                          // no line end at all
    EXPECT_EQ(frames(frame + "\r\nqrm\r\n" + frame), 2u);  // CR LF
    EXPECT_EQ(frames("qrm\n" + frame + "\n\n"), 1u);       // LF
    // A lower-case frame split by spaces still counts as a frame.
    EXPECT_EQ(frames("sel01 cb8880 0001e3c6 000317\n"), 1u);
    EXPECT_EQ(frames(frame + "0\n"), 0u);  // 26 characters
}

}  // namespace
}  // namespace selvano
