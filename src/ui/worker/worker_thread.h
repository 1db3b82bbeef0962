// Work off the window's thread, done one way by every part of the window that needs it
// (hearing a recording, listening to a sound input, sending frames to servers):
//
// - Who owns the thread: the part that starts a job holds a WorkerThread<Worker>, which
//   owns one QThread and the one Worker that lives in it. A job is a WorkerThread; ending
//   the job is destroying it. The worker is deleted in its own thread, once its event loop
//   has ended, so what it made there (timers, a sound source) goes with it there.
// - How work is asked for: Call() runs a member of the worker in the worker's thread.
// - How results come back: the worker's own signals, connected with Connect(), queued
//   into the thread of the receiving object (the window's). They carry values, never
//   pointers into the worker.
// - How a late result of an ended job is dropped: every connection of a job checks, in
//   the window's thread, that the job still lives before it runs; what a stopped worker
//   sent after all is dropped there, whatever was already queued.
// - How closing never waits on the network: destroying a job first raises its cancel
//   flag, which the worker's long calls (a transfer in flight, the hearing of a recording)
//   watch and end on, then ends the thread's event loop and waits only for that return.
//
// QThread::create with a shared struct, or a thread reporting through callbacks, would
// each answer these four questions differently; one class answers them once.
#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <utility>

namespace selvano {

// Raised when a job ends; the worker watches it in calls that take long.
using CancelFlag = std::atomic<bool>;

template <typename Worker>
class WorkerThread {
  public:
    // Makes the worker, handing its constructor the job's cancel flag first and then args,
    // and starts its thread.
    template <typename... Args>
    explicit WorkerThread(Args&&... args)
        : worker_(new Worker(*cancelled_, std::forward<Args>(args)...)) {
        worker_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
        thread_.start();
    }

    ~WorkerThread() {
        *alive_ = false;
        *cancelled_ = true;
        thread_.quit();
        thread_.wait();
    }

    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs work(worker) in the worker's thread, after what was asked before.
    template <typename Work>
    void Call(Work&& work) {
        QMetaObject::invokeMethod(
            worker_,
            [worker = worker_, work = std::forward<Work>(work)]() mutable { work(*worker); },
            Qt::QueuedConnection);
    }

    // Runs work(worker) in the worker's thread after what was asked before, and waits for
    // it: for what must be done before the job ends (frames still to be written to disk),
    // since requests still queued when a job ends are dropped with its worker.
    template <typename Work>
    void CallAndWait(Work&& work) {
        QMetaObject::invokeMethod(
            worker_, [worker = worker_, &work]() { work(*worker); }, Qt::BlockingQueuedConnection);
    }

    // Runs slot in receiver's thread each time the worker emits signal, while the job lives.
    template <typename Signal, typename Slot>
    void Connect(Signal signal, QObject* receiver, Slot slot) {
        QObject::connect(
            worker_, signal, receiver,
            [alive = alive_, slot = std::move(slot)](auto&&... args) {
                if (*alive) {
                    slot(std::forward<decltype(args)>(args)...);
                }
            },
            Qt::QueuedConnection);
    }

  private:
    // Read and written only in the window's thread.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Outlives the worker: a blocking call may still read it as the thread ends.
    std::unique_ptr<CancelFlag> cancelled_ = std::make_unique<CancelFlag>(false);
    QThread thread_;
    Worker* worker_;  // lives in thread_, deleted there
};

}  // namespace selvano
