#pragma once
#include <QTest>
#include <QWidget>

// Types text the way a user does, one key event per character: QTest::keyClicks rejects
// non-ASCII text, so it cannot type Turkish letters.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
