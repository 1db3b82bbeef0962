// A worker for the tests of WorkerThread: it counts, and waits for its job to end.
#pragma once

#include <QObject>

#include <chrono>
#include <thread>

#include "ui/worker/worker_thread.h"

namespace selvano {

class CountingWorker : public QObject {
    Q_OBJECT

  public:
    explicit CountingWorker(const CancelFlag& cancelled) : cancelled_(cancelled) {}

    void Count(int count) { emit Counted(count); }

    // Whether the job was cancelled within limit.
    bool WaitForCancel(std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!cancelled_ && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cancelled_;
    }

  signals:
    void Counted(int count);

  private:
    const CancelFlag& cancelled_;
};

}  // namespace selvano
