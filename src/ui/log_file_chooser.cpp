#include "ui/log_file_chooser.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

#include "ui/file_dialogs.h"

namespace selvano {

namespace {

const QString kLogFilter = QStringLiteral("Beacon logs (*.txt *.log);;All files (*)");

}  // namespace

LogFileChooser::LogFileChooser(FileDialogs& dialogs, QWidget* window, QString startFolder)
    : dialogs_(dialogs), window_(window), folder_(std::move(startFolder)) {}

QString LogFileChooser::LogToOpen() {
    return Chosen(
        dialogs_.OpenFileName(window_, QStringLiteral("Open beacon log"), folder_, kLogFilter));
}

QString LogFileChooser::LogToFollow() {
    return Chosen(
        dialogs_.OpenFileName(window_, QStringLiteral("Follow beacon log"), folder_, kLogFilter));
}

QString LogFileChooser::CsvToWrite(const QString& suggestedName) {
    return Chosen(dialogs_.SaveFileName(window_, QStringLiteral("Export CSV"),
                                        QDir(folder_).filePath(suggestedName),
                                        QStringLiteral("CSV files (*.csv);;All files (*)")));
}

void LogFileChooser::Remember(const QString& path) {
    folder_ = QFileInfo(path).absolutePath();
}

QString LogFileChooser::Chosen(const QString& path) {
    if (!path.isEmpty()) {
        Remember(path);
    }
    return path;
}

}  // namespace selvano
