#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

// Acts on the next modal window of type Dialog once it is open and active, the way a user would.
// Whatever the action leaves open is rejected afterwards, so a failing test cannot hang on a
// modal loop.
template <class Dialog = QMessageBox>
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(Dialog *)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_timer.stop();
            // Keys go where a user's would: to the focused widget of the active window.
            dialog->activateWindow();
            if (QTest::qWaitForWindowActive(dialog))
                m_act(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        m_timer.start();
    }

    // True once the dialog has opened and been acted on.
    bool acted() const { return !m_timer.isActive(); }

private:
    std::function<void(Dialog *)> m_act;
    QTimer m_timer;
};
