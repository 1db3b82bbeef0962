/*
 * Carries out the File menu's log commands over the input box. LogFileChooser supplies the paths,
 * a LogFollowController made as a child of the window does the following, and source_ keeps the
 * file the box's text came from, for the CSV export. Open and Follow both end in Take, which sets
 * source_ and calls logTaken. A read that fails goes to a message box and leaves source_ as it
 * was.
 */
#include "ui/log_commands.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>

#include "ui/beacon_log_file.h"
#include "ui/csv_export.h"
#include "ui/file_dialogs.h"
#include "ui/line_reception_times.h"
#include "ui/log_follow_controller.h"
#include "ui/log_text_scan.h"
#include "ui/message_boxes.h"
#include "ui/status_line.h"
#include "ui/text_box_lines.h"

namespace selvano {

LogCommands::LogCommands(MessageBoxes& messageBoxes, FileDialogs& fileDialogs, QSettings& settings,
                         const Controls& controls)
    : messageBoxes_(messageBoxes),
      controls_(controls),
      chooser_(fileDialogs, controls.window, settings, QDir::currentPath()),
      follow_(new LogFollowController({.input = controls.input,
                                       .status = controls.status,
                                       .position = controls.position,
                                       .menuItem = controls.followItem},
                                      controls.window)) {}

void LogCommands::ChooseAndOpen() {
    const QString path = chooser_.LogToOpen();
    if (!path.isEmpty()) {
        Open(path);
    }
}

void LogCommands::Open(const QString& path) {
    // The folder is stored before the read, so even an unreadable log makes the next dialog start
    // in its folder.
    chooser_.RememberLog(path);
    const auto log = ReadBeaconLog(path);
    if (!log) {
        ShowUnreadable(path, log.error());
        return;
    }
    // Following stops only after the read succeeded, so a failed open leaves a followed log
    // running.
    follow_->Stop();
    const LogScan scan = PutScannedLog(*controls_.input, *log);
    Take(path);
    // The hint goes out under the Decode writer, so the next decode's status can replace it.
    if (scan.TextWithoutFrames()) {
        // Until the next decode: an edit that brings a frame line takes it off.
        controls_.status->Show(StatusLine::Writer::Decode,
                               QStringLiteral("No frame line in %1: %2")
                                   .arg(QFileInfo(path).fileName(), FrameLineHint()));
    }
}

void LogCommands::Follow(bool checked) {
    if (!checked) {
        follow_->Stop();
        return;
    }
    // The item stays unchecked until a file is being followed.
    controls_.followItem->setChecked(false);
    const QString path = chooser_.LogToFollow();
    if (path.isEmpty()) {
        return;
    }
    if (const auto started = follow_->Start(path); !started) {
        ShowUnreadable(path, started.error());
        return;
    }
    Take(path);
}

void LogCommands::ExportCsv() {
    // Example: a source of "/logs/pass.1.log" suggests "pass.1.csv". With no source the suggestion
    // is "frames.csv".
    const QString name =
        source_.isEmpty() ? QStringLiteral("frames") : QFileInfo(source_).completeBaseName();
    const QString path = chooser_.CsvToWrite(name + QStringLiteral(".csv"));
    if (path.isEmpty()) {
        return;
    }
    // On success the result holds the number of frames written; on failure it holds the reason
    // shown below.
    const auto frames =
        selvano::ExportCsv(path, TextBoxLines(*controls_.input), QDir::toNativeSeparators(source_),
                           LineReceptionTimes(*controls_.input->document()));
    if (!frames) {
        messageBoxes_.Warning(controls_.window, QStringLiteral("Cannot export CSV"),
                              QStringLiteral("The file \"%1\" could not be written: %2.")
                                  .arg(QDir::toNativeSeparators(path), frames.error()));
        return;
    }
    controls_.status->Show(
        StatusLine::Writer::Export,
        QStringLiteral("%1 %2 exported to %3")
            .arg(*frames)
            .arg(*frames == 1 ? QStringLiteral("frame") : QStringLiteral("frames"))
            .arg(QFileInfo(path).fileName()));
}

void LogCommands::TextComesFrom(const QString& path) {
    // Unlike Take, this does not call logTaken.
    follow_->Stop();
    source_ = path;
}

void LogCommands::AfterDecode(int frameCount) {
    follow_->AfterDecode(frameCount);
}

void LogCommands::Take(const QString& path) {
    source_ = path;
    if (controls_.logTaken) {
        controls_.logTaken(path);
    }
}

void LogCommands::ShowUnreadable(const QString& path, const QString& reason) {
    messageBoxes_.Warning(controls_.window, QStringLiteral("Cannot open the beacon log"),
                          QStringLiteral("The file \"%1\" could not be read: %2.")
                              .arg(QDir::toNativeSeparators(path), reason));
}

}  // namespace selvano
