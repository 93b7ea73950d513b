#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <type_traits>

// Runs a step on the user-interface thread and returns its result. A worker thread hands the
// step over and waits for it; on the user-interface thread (or before there is an application)
// the step runs in place.
template <typename Step>
auto runOnGuiThread(Step step) -> decltype(step())
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return step();
    if constexpr (std::is_void_v<decltype(step())>) {
        QMetaObject::invokeMethod(app, step, Qt::BlockingQueuedConnection);
    } else {
        decltype(step()) result{};
        QMetaObject::invokeMethod(app, [&] { result = step(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}
