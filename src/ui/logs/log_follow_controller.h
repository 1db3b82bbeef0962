// Following a beacon log that another program keeps appending to: the file's text is
// published when the following starts, and then what it gains, four looks at the file a
// second.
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
#include "reception/received_lines.h"
#include "ui/logs/log_text_scan.h"

class QAction;

namespace selvano {

class ReceptionFeed;
class StatusLine;

class LogFollowController : public QObject {
    Q_OBJECT

  public:
    struct Controls {
        ReceptionFeed* receptions = nullptr;  // where the log's lines go
        StatusLine* status = nullptr;
        QAction* menuItem = nullptr;  // the checkable "Follow log..." item
    };

    static constexpr std::chrono::milliseconds kPollInterval{250};

    LogFollowController(const Controls& controls, QObject* parent);

    // Starts following the file at path: the file's text is published as a text that
    // starts over, and the menu item is checked. A file that cannot be read gives the
    // reason, and nothing changes.
    Expected<void, QString> Start(const QString& path);

    // Stops following, unchecks the menu item and takes "Following FILE" off the status
    // line.
    void Stop();

    bool IsFollowing() const { return follower_.has_value(); }

    // One look at the file, as the timer takes it every kPollInterval. New text is
    // published in one piece, so there is one decode of the input box per look however
    // fast the file grows (the follower hands it out in chunks; a look takes them all). A
    // file that started over is published again from its beginning, on a line of its own;
    // a file that is gone stops the following, with the reason on the status line.
    void Poll();

  private:
    // What one look at the file found, as it goes into the box.
    struct Look {
        QString text;
        bool restarted = false;           // the file started over
        std::optional<std::string> gone;  // why the file cannot be read any more
    };

    // Takes update and the chunks that follow it at once.
    Look TakeLook(LogFollower::Update update);
    // The text of bytes as it is scanned. A CR at the end is held back until the next
    // piece shows whether an LF follows it.
    QString TextOf(const std::string& bytes);
    void Publish(const QString& text);
    ReceivedLines Delivery(bool startsOver) const;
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
};

}  // namespace selvano
