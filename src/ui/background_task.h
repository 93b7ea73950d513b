#pragma once
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>

// The background-task convention of every window: `work` runs on the shared worker pool, then
// `completion` runs on the user-interface thread with what the work returned. The completion is
// dropped when `window` is gone by then, so a closed window never receives a late result.
// The returned future lets a closing screen cancel a load that has not started yet, or wait for
// one that runs; the completion of a cancelled task does not run.
template <typename Result>
QFuture<Result> startTask(QObject *window, std::function<Result()> work, std::function<void(Result)> completion)
{
    auto *watcher = new QFutureWatcher<Result>(window);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, window, [watcher, completion] {
        if (!watcher->isCanceled())
            completion(watcher->result());
        watcher->deleteLater();
    });
    QFuture<Result> future = QtConcurrent::run(std::move(work));
    watcher->setFuture(future);
    return future;
}

// A worker that must change a widget or ask the user hands that step over with runOnGuiThread.
