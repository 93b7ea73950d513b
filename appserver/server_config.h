#pragma once
#include <QHostAddress>
#include <QString>

// Settings of the reference server; every field can be set on the command line.
struct ServerConfig {
    QHostAddress listenAddress = QHostAddress::LocalHost;
    quint16 port = 9090;
    QString databasePath = QStringLiteral("morvatek.sqlite");
    QString tlsCertificate;          // PEM; TLS is on when certificate and key are both set
    QString tlsPrivateKey;
    qint64 maxRequestBytes = 16 * 1024 * 1024;
    int ioTimeoutMs = 30000;         // a peer silent this long is dropped
    int workerThreads = 64;
    QString updateFile;              // served by DosyaIndir
    // Logins: a session ends after this long unused; after loginFailureLimit wrong passwords within
    // loginFailureWindowSeconds for one workstation or one user name, passwords are not checked
    // until the oldest of them is that old.
    int sessionIdleSeconds = 12 * 3600;
    int loginFailureLimit = 5;
    int loginFailureWindowSeconds = 15 * 60;
};
