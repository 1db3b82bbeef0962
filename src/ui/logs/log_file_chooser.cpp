/*
 * Wraps the File menu's file dialogs so that each one reopens in a folder kept in settings. Folder
 * reads a key with a fallback. Chosen stores the folder of a non-empty choice, so cancelling
 * leaves the stored folder as it was. Open and follow share one key. The CSV dialog falls back to
 * the log folder and then to startFolder_.
 */
#include "ui/logs/log_file_chooser.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <utility>

#include "ui/window/file_dialogs.h"

namespace selvano {

namespace {

// Open and follow choose the same kind of file, so they share a folder.
const QString kLogFolderKey = QStringLiteral("FileDialogs/logFolder");
const QString kCsvFolderKey = QStringLiteral("FileDialogs/csvFolder");

}  // namespace

LogFileChooser::LogFileChooser(FileDialogs& dialogs, QWidget* window, QSettings& settings,
                               QString startFolder)
    : dialogs_(dialogs),
      window_(window),
      settings_(settings),
      startFolder_(std::move(startFolder)) {}

QString LogFileChooser::LogFilter() {
    return tr("Beacon logs (*.txt *.log);;All files (*)");
}

QString LogFileChooser::LogToOpen() {
    return Chosen(kLogFolderKey,
                  dialogs_.OpenFileName(window_, tr("Open beacon log"),
                                        Folder(kLogFolderKey, startFolder_), LogFilter()));
}

QString LogFileChooser::LogToFollow() {
    return Chosen(kLogFolderKey,
                  dialogs_.OpenFileName(window_, tr("Follow beacon log"),
                                        Folder(kLogFolderKey, startFolder_), LogFilter()));
}

QString LogFileChooser::CsvToWrite(const QString& suggestedName) {
    // Nothing stored yet gives startFolder_; after opening /data/a.log but before any export, the
    // CSV dialog starts in /data.
    const QString folder = Folder(kCsvFolderKey, Folder(kLogFolderKey, startFolder_));
    return Chosen(kCsvFolderKey, dialogs_.SaveFileName(window_, tr("Export CSV"),
                                                       QDir(folder).filePath(suggestedName),
                                                       tr("CSV files (*.csv);;All files (*)")));
}

void LogFileChooser::RememberLog(const QString& path) {
    // Written for every open, including ones that never went through the dialog, such as a drop or
    // the command line.
    settings_.setValue(kLogFolderKey, QFileInfo(path).absolutePath());
}

QString LogFileChooser::Folder(const QString& key, const QString& fallback) const {
    return settings_.value(key, fallback).toString();
}

QString LogFileChooser::Chosen(const QString& key, const QString& path) {
    if (!path.isEmpty()) {
        settings_.setValue(key, QFileInfo(path).absolutePath());
    }
    return path;
}

}  // namespace selvano
