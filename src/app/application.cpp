#include "application.h"

#include "login/message_dialog.h"
#include "server/remote_error.h"

#include <QLibraryInfo>
#include <QTranslator>

bool installQtTurkish(QCoreApplication &app)
{
    // Qt's own dialogs and standard buttons (file dialogs, "Cancel") in Turkish, from the system's
    // Qt translations; without them the program still runs, in Qt's English.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_tr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

MorvatekApplication::MorvatekApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installQtTurkish(*this);
}

bool MorvatekApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const RemoteError &error) {
        showNotice(error.message(), MessageKind::Error);
    } catch (const std::exception &error) {
        showNotice(QString::fromUtf8(error.what()), MessageKind::Error);
    }
    return false;
}
