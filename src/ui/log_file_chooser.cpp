/*
 * Picks the paths for the File menu's dialogs and keeps the folder each dialog starts in under
 * QSettings keys. Open and follow share the log key; CSV export has its own key. Each non-empty
 * choice stores its folder through Chosen, and a cancel stores nothing.
 */
#include "ui/log_file_chooser.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <utility>

#include "ui/file_dialogs.h"

namespace selvano {

namespace {

const QString kLogFilter = QStringLiteral("Beacon logs (*.txt *.log);;All files (*)");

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

QString LogFileChooser::LogToOpen() {
    return Chosen(kLogFolderKey,
                  dialogs_.OpenFileName(window_, QStringLiteral("Open beacon log"),
                                        Folder(kLogFolderKey, startFolder_), kLogFilter));
}

QString LogFileChooser::LogToFollow() {
    return Chosen(kLogFolderKey,
                  dialogs_.OpenFileName(window_, QStringLiteral("Follow beacon log"),
                                        Folder(kLogFolderKey, startFolder_), kLogFilter));
}

QString LogFileChooser::CsvToWrite(const QString& suggestedName) {
    // The CSV folder falls back to the log folder, then to startFolder_. Example: with no CSV key
    // and log folder "/data", "pass.csv" is suggested as "/data/pass.csv".
    const QString folder = Folder(kCsvFolderKey, Folder(kLogFolderKey, startFolder_));
    return Chosen(kCsvFolderKey,
                  dialogs_.SaveFileName(window_, QStringLiteral("Export CSV"),
                                        QDir(folder).filePath(suggestedName),
                                        QStringLiteral("CSV files (*.csv);;All files (*)")));
}

void LogFileChooser::RememberLog(const QString& path) {
    // Stored whether or not the file turns out to be readable.
    settings_.setValue(kLogFolderKey, QFileInfo(path).absolutePath());
}

QString LogFileChooser::Folder(const QString& key, const QString& fallback) const {
    // QSettings returns fallback when the key has never been written.
    return settings_.value(key, fallback).toString();
}

QString LogFileChooser::Chosen(const QString& key, const QString& path) {
    // An empty path is a cancel and leaves the stored folder as it was.
    if (!path.isEmpty()) {
        settings_.setValue(key, QFileInfo(path).absolutePath());
    }
    return path;
}

}  // namespace selvano
