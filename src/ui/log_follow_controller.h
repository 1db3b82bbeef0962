// Following a beacon log that another program keeps appending to: the input box takes the
// file's text and then grows with it, four looks at the file a second.
#pragma once

#include <QObject>
#include <QString>
#include <QStringDecoder>
#include <QTimer>

#include <chrono>
#include <optional>
#include <string>

#include "common/expected.h"
#include "follow/log_follower.h"
#include "ui/app_state.h"
#include "ui/input_box_feed.h"
#include "ui/log_text_scan.h"

class QAction;
class QPlainTextEdit;
class QScrollBar;

namespace selvano {

class StatusLine;

class LogFollowController : public QObject {
    Q_OBJECT

  public:
    struct Controls {
        QPlainTextEdit* input = nullptr;  // the input box, which decodes on every change
        StatusLine* status = nullptr;
        QScrollBar* position = nullptr;  // the frame shown
        QAction* menuItem = nullptr;     // the checkable "Follow log..." item
    };

    static constexpr std::chrono::milliseconds kPollInterval{250};

    LogFollowController(const Controls& controls, QObject* parent);

    // Starts following the file at path: the input box is replaced by the file's text and
    // scrolled to its end, the position goes to the newest frame and the menu item is
    // checked. A file that cannot be read gives the reason, and nothing changes.
    Expected<void, QString> Start(const QString& path);

    // Stops following, unchecks the menu item and takes "Following FILE" off the status
    // line.
    void Stop();

    bool IsFollowing() const { return follower_.has_value(); }

    // One look at the file, as the timer takes it every kPollInterval. New text goes to
    // the end of the input box in one piece, so there is one decode per look however fast
    // the file grows (the follower hands it out in chunks; a look takes them all). A file that
    // started over is appended again from its beginning; a file that is gone stops the following,
    // with the reason on the status line.
    void Poll();

    // After every decode of the input box, with the frames it found. Text that this
    // controller put into the box moves the position to the newest frame when the
    // operator was on the last one.
    void AfterDecode(int frameCount);

  private:
    // What one look at the file found, as it goes into the box.
    struct Look {
        QString text;
        bool restarted = false;           // the file started over
        std::optional<std::string> gone;  // why the file cannot be read any more
    };

    // Takes update and the chunks that follow it at once.
    Look TakeLook(LogFollower::Update update);
    // The text of bytes as it goes into the box. A CR at the end is held back until the
    // next piece shows whether an LF follows it.
    QString BoxText(const std::string& bytes);
    void Append(QString text);
    void StopBecause(const std::string& reason);
    void SetStatus(const QString& text);
    // "Following FILE", with a hint while its text has shown no frame line.
    QString FollowingNote() const;

    Controls controls_;
    QTimer timer_;
    std::optional<LogFollower> follower_;
    QString path_;
    QStringDecoder utf8_{QStringDecoder::Utf8};
    FollowedLogScan scan_;  // the frames inside the log's running text
    LogScan found_;         // in the log's lines so far
    bool heldCr_ = false;
    bool startOnNewLine_ = false;  // the file started over: its text begins a line
    InputBoxFeed feed_;
};

}  // namespace selvano
