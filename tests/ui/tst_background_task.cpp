// startTask: the completion gets the work's result on the user-interface thread; a task cancelled
// before a worker took it never runs, and neither does its completion.
#include "ui/background_task.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

class BackgroundTaskTest : public QObject {
    Q_OBJECT

private slots:
    void completionGetsTheResultOnTheCallingThread()
    {
        QObject window;
        int received = 0;
        QThread *completionThread = nullptr;
        // The work runs on a pool thread, and the completion receives its result in the context of
        // window.
        const QFuture<int> future = startTask<int>(&window, [] { return 42; }, [&](int value) {
            received = value;
            completionThread = QThread::currentThread();
        });
        // The completion arrives through the event loop, which QTRY_COMPARE spins while it waits.
        QTRY_COMPARE(received, 42);
        QCOMPARE(completionThread, QThread::currentThread());
        QCOMPARE(future.result(), 42);
    }

    void cancelledBeforeStartNeverRuns()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // A single worker lets one blocking job hold back every task queued after it.
        pool->setMaxThreadCount(1);
        // Occupy the only worker so that the task waits in the queue.
        QSemaphore release;
        QSemaphore occupied;
        pool->start([&] {
            occupied.release();
            release.acquire();
        });
        // Waiting here ensures the blocker holds the worker before the task is queued.
        occupied.acquire();

        QObject window;
        std::atomic<bool> worked = false;
        bool completed = false;
        QFuture<bool> future = startTask<bool>(&window, [&] { return worked = true; }, [&](bool) { completed = true; });
        // Cancelled while still queued behind the blocker.
        future.cancel();
        release.release();
        // Once the pool drains, pending events are processed and a short wait follows, so a
        // completion posted by mistake would already have run.
        QVERIFY(pool->waitForDone(5000));
        QCoreApplication::processEvents();
        QTest::qWait(20);
        QVERIFY(!worked);
        QVERIFY(!completed);
        // Restores the global pool's limit for the tests that follow.
        pool->setMaxThreadCount(threads);
    }

    void completionDroppedWhenTheWindowIsGone()
    {
        bool completed = false;
        QSemaphore release;
        QFuture<int> future;
        {
            QObject window;
            future = startTask<int>(&window, [&] {
                release.acquire();
                return 1;
            }, [&](int) { completed = true; });
        }
        release.release();
        future.waitForFinished();
        QTest::qWait(20);
        QVERIFY(!completed);
    }
};

// No widgets are needed, so the application runs without a GUI.
QTEST_GUILESS_MAIN(BackgroundTaskTest)
#include "tst_background_task.moc"
