/*
 * Follows a growing log. Start takes a first look through a LogFollower, replaces the box text and
 * starts a timer, and each Poll appends what the file gained. Bytes pass through a stateful UTF-8
 * decoder and BoxText, which holds a trailing CR across pieces; both are reset on start and on
 * restart. Append inserts at the end while keeping the operator's selection and scroll position.
 * It moves the frame scrollbar to the newest frame when the operator was on the last one. The
 * status text it writes is remembered, so Stop clears only its own message.
 */
#include "ui/log_follow_controller.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace selvano {

namespace {

QString NameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

LogFollowController::LogFollowController(const AppState& state, const Controls& controls,
                                         QObject* parent)
    : QObject(parent), state_(state), controls_(controls) {
    setObjectName(QStringLiteral("LogFollowController"));
    timer_.setInterval(kPollInterval);
    connect(&timer_, &QTimer::timeout, this, &LogFollowController::Poll);
}

std::optional<QString> LogFollowController::Start(const QString& path) {
    LogFollower follower(QFile::encodeName(path).toStdString());
    const LogFollower::Update first = follower.Poll();
    // A file gone on the first look returns the error before Stop, so a following already running
    // goes on untouched.
    if (first.change == LogFollower::Change::Gone) {
        return FromLocal(first.error);
    }
    Stop();
    follower_.emplace(std::move(follower));
    path_ = path;
    // A fresh decoder state, so bytes left over from an earlier file do not join the new text.
    utf8_.resetState();
    heldCr_ = false;
    startOnNewLine_ = false;

    controls_.text8->setPlainText(BoxText(first.text));
    // Following is for watching the newest lines and frames.
    QScrollBar* lines = controls_.text8->verticalScrollBar();
    lines->setValue(lines->maximum());
    // The scrollbar is moved only when there is at least one frame.
    if (state_.Telemetry.FrameCount > 0) {
        controls_.hScroll1->setValue(state_.Telemetry.FrameCount);
    }
    controls_.menuItem->setChecked(true);
    SetStatus(QStringLiteral("Following %1").arg(NameOf(path_)));
    timer_.start();
    return std::nullopt;
}

void LogFollowController::Stop() {
    timer_.stop();
    follower_.reset();
    heldCr_ = false;
    controls_.menuItem->setChecked(false);
    // A message that something else wrote since stays.
    if (!status_.isEmpty() && controls_.label1->text() == status_) {
        controls_.label1->clear();
    }
    status_.clear();
}

void LogFollowController::Poll() {
    if (!follower_) {
        return;
    }
    const LogFollower::Update update = follower_->Poll();
    switch (update.change) {
        case LogFollower::Change::None:
            return;
        case LogFollower::Change::Appended:
            Append(BoxText(update.text));
            return;
        case LogFollower::Change::Restarted:
            utf8_.resetState();
            heldCr_ = false;
            // The restarted text is put on a new line, so it is not glued to the old last line.
            startOnNewLine_ = true;
            SetStatus(QStringLiteral("%1 started over; following it from its beginning")
                          .arg(NameOf(path_)));
            Append(BoxText(update.text));
            return;
        case LogFollower::Change::Gone:
            StopBecause(update.error);
            return;
    }
}

QString LogFollowController::BoxText(const std::string& bytes) {
    // The decoder keeps an incomplete multi-byte sequence until the next piece completes it.
    QString text = utf8_(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (heldCr_) {
        text.prepend(u'\r');
    }
    // Example: the piece "a\r" returns "a" and holds the CR. The next piece "\nb" becomes "\r\nb"
    // and then "\nb", which is a single line break.
    heldCr_ = text.endsWith(u'\r');
    if (heldCr_) {
        text.chop(1);
    }
    // Every line end (CR LF, LF or a lone CR) is a line break in the box.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void LogFollowController::Append(QString text) {
    if (text.isEmpty()) {
        return;
    }
    QPlainTextEdit* box = controls_.text8;
    if (startOnNewLine_) {
        if (!box->document()->lastBlock().text().isEmpty()) {
            text.prepend(u'\n');
        }
        startOnNewLine_ = false;
    }
    const int frameCount = state_.Telemetry.FrameCount;
    // Taken before the insertion. With no frames yet, the operator counts as being on the last
    // frame.
    const bool onLastFrame = frameCount == 0 || controls_.hScroll1->value() >= frameCount;
    const QTextCursor operatorCursor = box->textCursor();
    const int anchor = operatorCursor.anchor();
    const int position = operatorCursor.position();
    QScrollBar* lines = box->verticalScrollBar();
    const bool showingTheEnd = lines->value() == lines->maximum();
    const int firstLineShown = lines->value();

    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);  // one change of the box, one decode

    // A cursor at the end would have moved along with the text.
    if (box->textCursor().anchor() != anchor || box->textCursor().position() != position) {
        QTextCursor restored(box->document());
        restored.setPosition(anchor);
        restored.setPosition(position, QTextCursor::KeepAnchor);
        box->setTextCursor(restored);
    }
    // Like a terminal: a box scrolled to its end keeps showing the end.
    lines->setValue(showingTheEnd ? lines->maximum() : firstLineShown);

    const int newFrameCount = state_.Telemetry.FrameCount;
    // The frame count is read again after the insertion; the position moves only if the operator
    // was on the last frame before it.
    if (onLastFrame && newFrameCount > 0) {
        controls_.hScroll1->setValue(newFrameCount);  // runs the navigation's own handler
    }
}

void LogFollowController::StopBecause(const std::string& reason) {
    const QString name = NameOf(path_);
    Stop();
    SetStatus(QStringLiteral("Stopped following %1: %2").arg(name, FromLocal(reason)));
}

void LogFollowController::SetStatus(const QString& text) {
    status_ = text;
    controls_.label1->setText(text);
}

}  // namespace selvano
