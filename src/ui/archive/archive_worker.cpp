#include "ui/archive/archive_worker.h"

#include "archive/archive_file.h"

namespace selvano {

ArchiveWorker::ArchiveWorker(const CancelFlag& /*closing*/, std::filesystem::path file,
                             std::chrono::milliseconds retryInterval)
    : file_(std::move(file)), retryInterval_(retryInterval) {}

void ArchiveWorker::Begin() {
    retry_ = new QTimer(this);
    retry_->setInterval(retryInterval_);
    connect(retry_, &QTimer::timeout, this, &ArchiveWorker::StoreWaiting);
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
    if (store_ == nullptr) {
        // A file that is damaged or of a newer program is refused here and left alone; it
        // is asked again at the next try, for the operator may have moved it away.
        auto opened = OpenArchive(file_);
        if (opened) {
            store_ = std::move(*opened);
        } else {
            progress_.problem = QString::fromStdString(opened.error());
        }
    }
    if (store_ != nullptr) {
        if (const auto stored = store_->Store(waiting_)) {
            progress_.added += stored->added;
            progress_.alreadyHad += stored->alreadyHad;
            progress_.problem.clear();
            waiting_.clear();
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
