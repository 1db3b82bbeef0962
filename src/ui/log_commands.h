// The File menu's commands on beacon logs: open one, follow one as it grows, and export
// the frames of the input box as CSV.
#pragma once

#include <QString>

#include <functional>

#include "ui/log_file_chooser.h"

class QAction;
class QPlainTextEdit;
class QScrollBar;
class QSettings;
class QWidget;

namespace selvano {

class FileDialogs;
class LogFollowController;
class MessageBoxes;
class StatusLine;

class LogCommands {
  public:
    struct Controls {
        QWidget* window = nullptr;        // parent of the dialogs and of the follow controller
        QPlainTextEdit* input = nullptr;  // the input box, which decodes on every change
        StatusLine* status = nullptr;
        QScrollBar* position = nullptr;  // the frame shown
        QAction* followItem = nullptr;   // the checkable "Follow log..." item
        // After a log has been opened or has started to be followed, with its path.
        std::function<void(const QString&)> logTaken;
    };

    // The dialogs' folders are kept in settings.
    LogCommands(MessageBoxes& messageBoxes, FileDialogs& fileDialogs, QSettings& settings,
                const Controls& controls);

    // File > Open...: a log chosen in a dialog, opened as Open(path) does.
    void ChooseAndOpen();

    // Puts the text of the log at path into the input box, which decodes it; following
    // stops first. A file that cannot be read is named in a message box with the reason,
    // and everything stays as it was.
    void Open(const QString& path);

    // File > Follow log..., checked: follows a log chosen in a dialog (the item unchecks
    // again when none is chosen or it cannot be read); unchecked: stops following.
    void Follow(bool checked);

    // File > Export CSV...: writes the frames of the input box to a file chosen in a
    // dialog, with the path of the log the text came from in the file column. The status
    // line tells how many frames were written; a failure is told in a message box.
    void ExportCsv();

    // The text of the input box is about to be replaced by one read from path (a recording
    // heard): following stops, and path is where the text came from.
    void TextComesFrom(const QString& path);

    // After every decode of the input box, with the frames it found.
    void AfterDecode(int frameCount);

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
