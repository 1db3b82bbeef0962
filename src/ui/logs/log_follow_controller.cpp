/*
 * Follows a growing file by polling a LogFollower on a QTimer. Start probes the file before it
 * stops the previous following and resets the decoder state, so a failed start changes nothing. It
 * then publishes the whole current text as a delivery that starts over. Each tick runs Poll.
 * TakeLook gathers every pending chunk, TextOf decodes it with a decoder that keeps its state
 * between chunks, and FollowedLogScan splits the result into lines before it is published. found_
 * adds up what the scans have found and drives the status note. A Gone update stops the following
 * and shows why.
 */
#include "ui/logs/log_follow_controller.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include <utility>

#include "reception/reception_feed.h"
#include "ui/window/status_line.h"

namespace selvano {

namespace {

QString NameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

LogFollowController::LogFollowController(const Controls& controls, QObject* parent)
    : QObject(parent), controls_(controls) {
    setObjectName(QStringLiteral("LogFollowController"));
    timer_.setInterval(kPollInterval);
    connect(&timer_, &QTimer::timeout, this, &LogFollowController::Poll);
}

Expected<void, QString> LogFollowController::Start(const QString& path) {
    LogFollower follower(path.toStdString());  // UTF-8, as the follower takes it on every system
    LogFollower::Update first = follower.Poll();
    // Only Gone fails the start; a file with no text yet is followed from empty.
    if (first.change == LogFollower::Change::Gone) {
        return Unexpected(FromLocal(first.error));
    }
    Stop();
    follower_.emplace(std::move(follower));
    path_ = path;
    // Clears any incomplete UTF-8 sequence left from the previous file, so its bytes cannot join
    // the new file's first character.
    utf8_.resetState();
    heldCr_ = false;
    const Look look = TakeLook(std::move(first));

    ReceivedLines start = Delivery(true);
    // found_ starts over from this scan's count.
    found_ = scan_.Start(look.text, start);
    controls_.receptions->Publish(start);
    controls_.menuItem->setChecked(true);
    SetStatus(FollowingNote());
    timer_.start();
    // A file that vanished during the first look is still published up to that point, then stopped
    // with the reason.
    if (look.gone) {
        StopBecause(*look.gone);
    }
    return {};
}

void LogFollowController::Stop() {
    timer_.stop();
    follower_.reset();
    heldCr_ = false;
    controls_.menuItem->setChecked(false);
    controls_.status->Withdraw(StatusLine::Writer::Follow);
}

void LogFollowController::Poll() {
    if (!follower_) {
        return;
    }
    const Look look = TakeLook(follower_->Poll());
    if (look.restarted) {
        SetStatus(tr("%1 started over; following it from its beginning").arg(NameOf(path_)));
    }
    Publish(look.text);
    if (look.gone) {
        StopBecause(*look.gone);
    }
}

LogFollowController::Look LogFollowController::TakeLook(LogFollower::Update update) {
    Look look;
    for (;;) {
        switch (update.change) {
            case LogFollower::Change::None:
                break;
            case LogFollower::Change::Restarted:
                // The old content's unfinished UTF-8 sequence and held CR must not join the
                // restarted text.
                utf8_.resetState();
                heldCr_ = false;
                look.restarted = true;
                // The file's text begins a line of its own.
                if (look.text.isEmpty() ? scan_.HasPartial() : !look.text.endsWith(u'\n')) {
                    look.text += u'\n';
                }
                [[fallthrough]];
            case LogFollower::Change::Appended:
                look.text += TextOf(update.text);
                break;
            case LogFollower::Change::Gone:
                // Text gathered before the file went away is kept; Poll publishes it before
                // stopping.
                look.gone = update.error;
                return look;
        }
        if (!update.more) {
            return look;
        }
        update = follower_->Poll();
    }
}

QString LogFollowController::TextOf(const std::string& bytes) {
    // The decoder holds back a multibyte sequence cut at the chunk's end and completes it with the
    // next chunk.
    QString text = utf8_(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (heldCr_) {
        text.prepend(u'\r');
    }
    // A chunk "a\r" yields "a" and holds the CR. The next chunk "\nb" yields "\r\nb", which is one
    // line end. Without the hold, the CR and the LF would each become a line end, giving an empty
    // line.
    heldCr_ = text.endsWith(u'\r');
    if (heldCr_) {
        text.chop(1);
    }
    return text;
}

void LogFollowController::Publish(const QString& text) {
    // A look that found nothing sends no delivery, so nothing is decoded again.
    if (text.isEmpty()) {
        return;
    }
    ReceivedLines more = Delivery(false);
    const LogScan found = scan_.Take(text, ReceptionTimeNow(), more);
    controls_.receptions->Publish(more);
    // The status is rewritten only when the no-frame hint appears or disappears, or frames were
    // rejoined, not on every look.
    const bool hinted = found_.TextWithoutFrames();
    found_ += found;
    if (found_.TextWithoutFrames() != hinted || found.rejoined > 0) {
        SetStatus(FollowingNote());
    }
}

ReceivedLines LogFollowController::Delivery(bool startsOver) const {
    return {.source = {.kind = ReceptionSourceKind::FollowedLog,
                       .name = QFile::encodeName(path_).toStdString()},
            .startsOver = startsOver};
}

void LogFollowController::StopBecause(const std::string& reason) {
    const QString name = NameOf(path_);
    // Stop withdraws the Follow status first, so the message set after it stays on the status
    // line.
    Stop();
    SetStatus(tr("Stopped following %1: %2").arg(name, FromLocal(reason)));
}

QString LogFollowController::FollowingNote() const {
    const QString following = tr("Following %1").arg(NameOf(path_));
    if (!found_.TextWithoutFrames()) {
        return found_.rejoined == 0
                   ? following
                   : following + QStringLiteral("; ") + RejoinedNote(found_.rejoined);
    }
    return following + tr("; no frame line in it yet: ") + FrameLineHint();
}

void LogFollowController::SetStatus(const QString& text) {
    controls_.status->Show(StatusLine::Writer::Follow, text);
}

}  // namespace selvano
