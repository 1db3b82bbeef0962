#include "ui/frame_share_controller.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include "decoder/frame_lines.h"
#include "ui/frame_share_worker.h"
#include "ui/line_reception_times.h"
#include "ui/status_line.h"

namespace selvano {

FrameShareController::FrameShareController(QPlainTextEdit* input, StatusLine* status,
                                           QObject* parent)
    : QObject(parent), input_(input), status_(status) {
    qRegisterMetaType<SharedLine>();
    qRegisterMetaType<QList<SharedLine>>();
    qRegisterMetaType<ShareProgress>();
    looks_.setInterval(kLookInterval);
    connect(&looks_, &QTimer::timeout, this, &FrameShareController::Look);
    // A change before the lines looked at (a log opened over the text) has them looked at
    // again from there; a line already handed on is not handed on twice while its text
    // stays, and a log opened anew is handed on again, for the queue to take only what
    // it does not hold yet.
    connect(input_->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int) {
                nextBlock_ =
                    std::min(nextBlock_, input_->document()->findBlock(position).blockNumber());
            });
}

FrameShareController::~FrameShareController() {
    Stop();
}

void FrameShareController::Apply(const ShareSettings& settings,
                                 const std::filesystem::path& queueFolder,
                                 const std::string& version,
                                 std::chrono::milliseconds sendInterval) {
    Stop();
    if (!SharingReady(settings)) {
        return;
    }
    worker_ = new FrameShareWorker(settings, queueFolder, version, sendInterval, closing_);
    worker_->moveToThread(&thread_);
    // Deleted in its own thread, with its timer, as the thread ends.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &FrameShareWorker::Progress, this, &FrameShareController::ShowProgress);
    thread_.start();
    QMetaObject::invokeMethod(worker_, &FrameShareWorker::Begin, Qt::QueuedConnection);
    nextBlock_ = 0;
    looks_.start();
}

void FrameShareController::Stop() {
    looks_.stop();
    if (worker_ == nullptr) {
        return;
    }
    closing_ = true;  // a request in flight ends at once
    thread_.quit();
    thread_.wait();
    worker_ = nullptr;
    closing_ = false;
    status_->Withdraw(StatusLine::Writer::Share);
}

void FrameShareController::Look() {
    if (worker_ == nullptr) {
        return;
    }
    QList<SharedLine> lines;
    std::string frame;
    const QTextDocument* document = input_->document();
    for (QTextBlock block = document->findBlockByNumber(nextBlock_); block.isValid();
         block = block.next()) {
        const auto received = ReceptionTimeOf(block);
        if (received && NormaliseFrameLine(block.text().toStdString(), frame) &&
            HandOnceForSharing(block, frame)) {
            lines.push_back({QString::fromStdString(frame), received->time_since_epoch().count()});
        }
    }
    // The last line may still grow: it is looked at again.
    nextBlock_ = std::max(0, document->blockCount() - 1);
    if (!lines.isEmpty()) {
        QMetaObject::invokeMethod(
            worker_, [worker = worker_, lines] { worker->Take(lines); }, Qt::QueuedConnection);
    }
}

void FrameShareController::ShowProgress(const ShareProgress& progress, const QString& problem) {
    QString text = tr("Shared %1 frame(s); %2 waiting").arg(progress.shared).arg(progress.waiting);
    if (progress.failed > 0) {
        text += tr("; %1 refused by a server (File > Sharing...)").arg(progress.failed);
    }
    if (progress.tooOld > 0) {
        text += tr("; %1 received more than %2 days ago not shared")
                    .arg(progress.tooOld)
                    .arg(kShareWindow.count());
    }
    if (progress.waiting > 0 && !problem.isEmpty()) {
        text += tr(" (%1)").arg(problem);
    }
    if (text != lastProgress_) {
        lastProgress_ = text;
        status_->Show(StatusLine::Writer::Share, text);
    }
}

}  // namespace selvano
