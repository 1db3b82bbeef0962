/*
 * Carries out the File menu's log commands. Opening reads a whole log, scans it into a delivery
 * that starts over and publishes that to the reception feed. Following hands the path to a
 * LogFollowController owned by the window. Export turns the input box's lines and their origins
 * into CSV. source_ names the log the box text came from: Take sets it after an open or a follow
 * starts, and Received replaces it when another source starts over. It gives the suggested CSV
 * name and the file column.
 */
#include "ui/logs/log_commands.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>

#include "reception/reception_feed.h"
#include "ui/input_box/line_origins.h"
#include "ui/input_box/text_box_lines.h"
#include "ui/logs/beacon_log_file.h"
#include "ui/logs/csv_export.h"
#include "ui/logs/log_follow_controller.h"
#include "ui/logs/log_text_scan.h"
#include "ui/window/file_dialogs.h"
#include "ui/window/message_boxes.h"
#include "ui/window/status_line.h"

namespace selvano {

LogCommands::LogCommands(MessageBoxes& messageBoxes, FileDialogs& fileDialogs, QSettings& settings,
                         const Controls& controls)
    : messageBoxes_(messageBoxes),
      controls_(controls),
      chooser_(fileDialogs, controls.window, settings, QDir::currentPath()),
      follow_(new LogFollowController({.receptions = controls.receptions,
                                       .status = controls.status,
                                       .menuItem = controls.followItem},
                                      controls.window)) {}

void LogCommands::ChooseAndOpen() {
    const QString path = chooser_.LogToOpen();
    if (!path.isEmpty()) {
        Open(path);
    }
}

void LogCommands::Open(const QString& path) {
    chooser_.RememberLog(path);
    // A recording claims the file before anything is read, and then neither the following nor the
    // box changes; the log folder has already been remembered either way.
    if (controls_.openRecording && controls_.openRecording(path)) {
        return;
    }
    const auto log = ReadBeaconLog(path);
    if (!log) {
        ShowUnreadable(path, log.error());
        return;
    }
    // Stopped only once the read has succeeded, so an unreadable file leaves a running follow
    // untouched.
    follow_->Stop();
    ReceivedLines lines{.source = {.kind = ReceptionSourceKind::LogFile,
                                   .name = QFile::encodeName(path).toStdString()},
                        .startsOver = true};
    const LogScan scan = ScanLog(*log, lines);
    controls_.receptions->Publish(lines);
    Take(path);
    // Until the next decode: an edit that brings a frame line takes it off.
    if (scan.TextWithoutFrames()) {
        controls_.status->Show(
            StatusLine::Writer::Decode,
            tr("No frame line in %1: %2").arg(QFileInfo(path).fileName(), FrameLineHint()));
    } else if (scan.rejoined > 0) {
        controls_.status->Show(
            StatusLine::Writer::Decode,
            tr("%1: %2").arg(QFileInfo(path).fileName(), RejoinedNote(scan.rejoined)));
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
    // A failed start leaves the previous following, if any, running.
    if (const auto started = follow_->Start(path); !started) {
        ShowUnreadable(path, started.error());
        return;
    }
    Take(path);
}

void LogCommands::ExportCsv() {
    // With no source the suggestion is "frames.csv"; for a source "/logs/day1.log.txt",
    // completeBaseName gives "day1.log", and the suggestion is "day1.log.csv".
    const QString name = source_.isEmpty() ? tr("frames") : QFileInfo(source_).completeBaseName();
    const QString path = chooser_.CsvToWrite(name + QStringLiteral(".csv"));
    if (path.isEmpty()) {
        return;
    }
    const auto frames =
        selvano::ExportCsv(path, TextBoxLines(*controls_.input), QDir::toNativeSeparators(source_),
                           LineOrigins(*controls_.input->document()));
    if (!frames) {
        messageBoxes_.Warning(controls_.window, tr("Cannot export CSV"),
                              tr("The file \"%1\" could not be written: %2.")
                                  .arg(QDir::toNativeSeparators(path), frames.error()));
        return;
    }
    controls_.status->Show(
        StatusLine::Writer::Export,
        (*frames == 1 ? tr("%1 frame exported to %2") : tr("%1 frames exported to %2"))
            .arg(*frames)
            .arg(QFileInfo(path).fileName()));
}

void LogCommands::Received(const ReceivedLines& lines) {
    // The follow controller's own deliveries are FollowedLog, so its starting delivery does not
    // stop it. Deliveries that merely append keep source_.
    if (lines.startsOver && lines.source.kind != ReceptionSourceKind::FollowedLog) {
        follow_->Stop();
        source_ = QFile::decodeName(QByteArray::fromStdString(lines.source.name));
    }
}

void LogCommands::Take(const QString& path) {
    source_ = path;
    if (controls_.logTaken) {
        controls_.logTaken(path);
    }
}

void LogCommands::ShowUnreadable(const QString& path, const QString& reason) {
    messageBoxes_.Warning(
        controls_.window, tr("Cannot open the beacon log"),
        tr("The file \"%1\" could not be read: %2.").arg(QDir::toNativeSeparators(path), reason));
}

}  // namespace selvano
