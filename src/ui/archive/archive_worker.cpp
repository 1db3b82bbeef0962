#include "ui/archive/archive_worker.h"

#include <QStringList>

#include "archive/archive_file.h"
#include "archive/waiting_frames.h"

namespace selvano {

ArchiveWorker::ArchiveWorker(const CancelFlag& /*closing*/, std::filesystem::path file,
                             std::chrono::milliseconds retryInterval)
    : file_(std::move(file)), retryInterval_(retryInterval) {}

void ArchiveWorker::Begin() {
    retry_ = new QTimer(this);
    retry_->setInterval(retryInterval_);
    connect(retry_, &QTimer::timeout, this, &ArchiveWorker::StoreWaiting);
    std::error_code error;
    const bool empty = std::filesystem::is_empty(WaitingFramesFolder(file_), error);
    // Nothing waits at the usual start: the archive is then opened at the first frames.
    earlierWaiting_ = !error && !empty;
    StoreEarlier();
}

void ArchiveWorker::StoreEarlier() {
    if (!earlierWaiting_) {
        return;
    }
    const std::filesystem::path folder = WaitingFramesFolder(file_);
    if (!OpenStore()) {
        // Tried again with the next frames that are stored.
        progress_.earlierProblem =
            tr("frames of an earlier run wait in %1: %2")
                .arg(QString::fromStdString(folder.string()), progress_.problem);
        progress_.problem.clear();
        emit Progress(progress_);
        return;
    }
    earlierWaiting_ = false;
    const WaitingFramesStored stored = StoreWaitingFrames(*store_, folder);
    progress_.earlierStored += stored.count.added + stored.count.alreadyHad;
    progress_.added += stored.count.added;
    progress_.alreadyHad += stored.count.alreadyHad;
    QStringList problems;
    for (const std::string& problem : stored.problems) {
        problems << QString::fromStdString(problem);
    }
    progress_.earlierProblem = problems.join(QStringLiteral("; "));
    emit Progress(progress_);
}

bool ArchiveWorker::OpenStore() {
    if (store_ == nullptr) {
        // A file that is damaged or of a newer program is refused here and left alone; it
        // is asked again at the next try, for the operator may have moved it away.
        auto opened = OpenArchive(file_);
        if (!opened) {
            progress_.problem = QString::fromStdString(opened.error());
            return false;
        }
        store_ = std::move(*opened);
    }
    return true;
}

ArchiveEnding ArchiveWorker::Finish() {
    StoreWaiting();
    ArchiveEnding ending{waiting_.size(), progress_.problem, QString(), QString()};
    if (waiting_.empty()) {
        return ending;
    }
    const auto kept = KeepWaitingFrames(WaitingFramesFolder(file_), waiting_);
    if (kept) {
        ending.keptIn = QString::fromStdString(kept->string());
        waiting_.clear();
    } else {
        ending.notKeptBecause = QString::fromStdString(kept.error());
    }
    return ending;
}

void ArchiveWorker::Take(const std::vector<ArchivedFrame>& frames) {
    // Frames come a delivery at a time (a log, a recording, a live frame every few
    // seconds), so a failing archive is asked again at each; the timer covers the quiet
    // between them.
    waiting_.insert(waiting_.end(), frames.begin(), frames.end());
    StoreWaiting();
}

void ArchiveWorker::StoreWaiting() {
    if (waiting_.empty()) {
        return;
    }
    if (OpenStore()) {
        if (const auto stored = store_->Store(waiting_)) {
            progress_.added += stored->added;
            progress_.alreadyHad += stored->alreadyHad;
            progress_.problem.clear();
            waiting_.clear();
            StoreEarlier();
        } else {
            progress_.problem = QString::fromStdString(stored.error());
        }
    }
    progress_.waiting = waiting_.size();
    if (retry_ != nullptr) {
        if (waiting_.empty()) {
            retry_->stop();
        } else if (!retry_->isActive()) {
            retry_->start();
        }
    }
    emit Progress(progress_);
}

}  // namespace selvano
