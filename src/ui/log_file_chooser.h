// The file dialogs of the File menu. Each one starts in the folder of the file that was
// chosen (or opened from the command line) last in this session.
#pragma once

#include <QString>

class QWidget;

namespace selvano {

class FileDialogs;

class LogFileChooser {
  public:
    // Dialogs open over window; before any file is chosen they start in startFolder.
    LogFileChooser(FileDialogs& dialogs, QWidget* window, QString startFolder);

    // A beacon log to open, or empty when the operator cancels.
    QString LogToOpen();

    // A beacon log to follow, or empty when the operator cancels.
    QString LogToFollow();

    // A CSV file to write, suggested as suggestedName in the folder; empty when the
    // operator cancels or declines to replace a file.
    QString CsvToWrite(const QString& suggestedName);

    // Makes the folder of path the one the next dialog starts in.
    void Remember(const QString& path);

    const QString& Folder() const { return folder_; }

  private:
    QString Chosen(const QString& path);

    FileDialogs& dialogs_;
    QWidget* window_;
    QString folder_;
};

}  // namespace selvano
