// The application's top-level error handler: an error no screen caught is shown, the program goes on.
#include "app/application.h"
#include "login/dialog_script.h"
#include "login/message_dialog.h"
#include "server/remote_error.h"

#include <QTest>

namespace {

// Throws from its event handler, as a screen's handler would when a call fails unexpectedly.
class Thrower : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw RemoteError(QStringLiteral("Sunucu yanıt vermedi."));
        return QObject::event(e);
    }
};

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void uncaughtErrorIsShownAndTheProgramGoesOn()
    {
        DialogScript dialogs;
        Thrower thrower;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.shown().size(), 2);
        QCOMPARE(dialogs.shown().first().text, QStringLiteral("Sunucu yanıt vermedi."));
        QCOMPARE(dialogs.shown().first().kind, MessageKind::Error);
    }

    void qtsOwnButtonsSpeakTurkish()
    {
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("İptal"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Farklı Kaydet"));
    }
};

int main(int argc, char **argv)
{
    MorvatekApplication app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
