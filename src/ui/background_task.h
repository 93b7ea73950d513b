#pragma once
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>

// The background-task convention of every window: `work` runs on the shared worker pool, then
// `completion` runs on the user-interface thread with what the work returned. The completion is
// dropped when `window` is gone by then, so a closed window never receives a late result.
template <typename Result>
void startTask(QObject *window, std::function<Result()> work, std::function<void(Result)> completion)
{
    auto *watcher = new QFutureWatcher<Result>(window);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, window, [watcher, completion] {
        completion(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

// A worker that must change a widget or ask the user hands that step over with runOnGuiThread.
