// The file dialogs of the File menu. Each kind of dialog starts in the folder of the file
// chosen in it last, remembered across runs; a log opened another way (the command line,
// a drop, the recent files) counts as chosen in the log dialogs.
#pragma once

#include <QCoreApplication>

#include <QString>

class QSettings;
class QWidget;

namespace selvano {

class FileDialogs;

class LogFileChooser {
    Q_DECLARE_TR_FUNCTIONS(LogFileChooser)

  public:
    // Dialogs open over window and keep their folders in settings; a dialog that has
    // never been used starts in startFolder.
    LogFileChooser(FileDialogs& dialogs, QWidget* window, QSettings& settings, QString startFolder);

    // A beacon log to open, or empty when the operator cancels.
    QString LogToOpen();

    // A beacon log to follow, or empty when the operator cancels.
    QString LogToFollow();

    // A CSV file to write, suggested as suggestedName in the folder of the last export (or,
    // before the first, of the last log); empty when the operator cancels or declines to
    // replace a file.
    QString CsvToWrite(const QString& suggestedName);

    // Makes the folder of the log at path the one the next log dialog starts in.
    void RememberLog(const QString& path);

  private:
    static QString LogFilter();
    QString Folder(const QString& key, const QString& fallback) const;
    QString Chosen(const QString& key, const QString& path);

    FileDialogs& dialogs_;
    QWidget* window_;
    QSettings& settings_;
    QString startFolder_;
};

}  // namespace selvano
