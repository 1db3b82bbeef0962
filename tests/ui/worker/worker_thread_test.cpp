// The one way the window's parts work off its thread: results come back into the window's
// thread, a stopped job's results never arrive, and ending a job ends the long call it is in.
#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "ui/worker/worker_thread.h"
#include "worker_thread_test_worker.h"

namespace selvano {
namespace {

TEST(WorkerThread, ResultsComeBackInTheReceiversThread) {
    QObject receiver;
    WorkerThread<CountingWorker> job;
    QThread* resultThread = nullptr;
    int result = 0;
    job.Connect(&CountingWorker::Counted, &receiver, [&](int count) {
        resultThread = QThread::currentThread();
        result = count;
    });
    job.Call([](CountingWorker& worker) { worker.Count(3); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result == 3; }, 10000));
    EXPECT_EQ(resultThread, receiver.thread());
}

// What the worker sent before its job ended, but the window had not taken yet, is dropped.
TEST(WorkerThread, ALateResultOfAnEndedJobIsDropped) {
    QObject receiver;
    auto job = std::make_unique<WorkerThread<CountingWorker>>();
    std::atomic<bool> sent = false;
    int results = 0;
    job->Connect(&CountingWorker::Counted, &receiver, [&](int) { ++results; });
    job->Call([&](CountingWorker& worker) {
        worker.Count(1);
        sent = true;
    });
    while (!sent) {
        std::this_thread::yield();  // the window's thread takes no events meanwhile
    }
    job.reset();
    QCoreApplication::processEvents();
    QTest::qWait(50);
    EXPECT_EQ(results, 0);
}

// Ending a job raises its cancel flag, which a long call watches: the job ends with it.
TEST(WorkerThread, EndingAJobEndsTheLongCallItIsIn) {
    QObject receiver;
    auto job = std::make_unique<WorkerThread<CountingWorker>>();
    std::atomic<bool> waiting = false;
    std::atomic<bool> sawCancel = false;
    job->Call([&](CountingWorker& worker) {
        waiting = true;
        sawCancel = worker.WaitForCancel(std::chrono::minutes(1));
    });
    while (!waiting) {
        std::this_thread::yield();
    }
    job.reset();
    EXPECT_TRUE(sawCancel);
}

}  // namespace
}  // namespace selvano
