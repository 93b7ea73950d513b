#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

// Acts on the next modal message box once it is open and active, the way a user would. Whatever
// the action leaves open is rejected afterwards, so a failing test cannot hang on a modal loop.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QMessageBox *)> act) : act_(std::move(act))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            timer_.stop();
            // Keys go where a user's would: to the focused widget of the active window.
            box->activateWindow();
            if (QTest::qWaitForWindowActive(box))
                act_(box);
            if (box->isVisible())
                box->reject();
        });
        timer_.start();
    }

    bool acted() const { return !timer_.isActive(); }

private:
    std::function<void(QMessageBox *)> act_;
    QTimer timer_;
};
