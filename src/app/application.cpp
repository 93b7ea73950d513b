#include "application.h"

#include "login/message_dialog.h"
#include "server/remote_error.h"

MorvatekApplication::MorvatekApplication(int &argc, char **argv) : QApplication(argc, argv) {}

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
