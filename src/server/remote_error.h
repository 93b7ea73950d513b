#pragma once
#include <QString>
#include <exception>

// Every failure of a remote call surfaces as this error: transport faults, server errors and
// replies that cannot be read. The message is shown to the user as it stands.
class RemoteError : public std::exception {
public:
    explicit RemoteError(QString message, QString errorClass = QStringLiteral("RemoteError"))
        : m_message(std::move(message)), m_class(std::move(errorClass)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const QString &errorClass() const { return m_class; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_class;
    QByteArray m_utf8;
};
