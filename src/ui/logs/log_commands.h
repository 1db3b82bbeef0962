// The File menu's commands on beacon logs: open one, follow one as it grows, and export
// the frames of the input box as CSV.
#pragma once

#include <QCoreApplication>

#include <QString>

#include <functional>

#include "ui/logs/log_file_chooser.h"

class QAction;
class QPlainTextEdit;
class QScrollBar;
class QSettings;
class QWidget;

namespace selvano {

class FileDialogs;
class LogFollowController;
class ReceptionFeed;
struct ReceivedLines;
class MessageBoxes;
class StatusLine;

class LogCommands {
    Q_DECLARE_TR_FUNCTIONS(LogCommands)

  public:
    struct Controls {
        QWidget* window = nullptr;            // parent of the dialogs and of the follow controller
        QPlainTextEdit* input = nullptr;      // the input box, for the export
        ReceptionFeed* receptions = nullptr;  // where the logs' lines go
        StatusLine* status = nullptr;
        QAction* followItem = nullptr;  // the checkable "Follow log..." item
        // After a log has been opened or has started to be followed, with its path.
        std::function<void(const QString&)> logTaken;
        // Offered every file to open first: true when it was a recording and is being heard.
        std::function<bool(const QString&)> openRecording;
    };

    // The dialogs' folders are kept in settings.
    LogCommands(MessageBoxes& messageBoxes, FileDialogs& fileDialogs, QSettings& settings,
                const Controls& controls);

    // File > Open...: a log chosen in a dialog, opened as Open(path) does.
    void ChooseAndOpen();

    // Publishes the lines of the log at path as a text that starts over, which puts them
    // into the input box; following stops first. A recording goes to openRecording instead. A file
    // that cannot be read is named in a message box with the reason, and everything stays as it
    // was.
    void Open(const QString& path);

    // File > Follow log..., checked: follows a log chosen in a dialog (the item unchecks
    // again when none is chosen or it cannot be read); unchecked: stops following.
    void Follow(bool checked);

    // File > Export CSV...: writes the frames of the input box to a file chosen in a
    // dialog, with the path of the log the text came from in the file column. The status
    // line tells how many frames were written; a failure is told in a message box.
    void ExportCsv();

    // Every delivery of received lines: a text that starts over from another source (a
    // recording heard, a log opened) stops the following, and names where the text of the
    // box came from.
    void Received(const ReceivedLines& lines);

  private:
    void ShowUnreadable(const QString& path, const QString& reason);
    void Take(const QString& path);

    MessageBoxes& messageBoxes_;
    Controls controls_;
    LogFileChooser chooser_;
    LogFollowController* follow_;  // a child of the window
    // The log the text of the box was opened or followed from; empty for a typed or
    // pasted text. Later edits keep it: it says where the text came from.
    QString source_;
};

}  // namespace selvano
