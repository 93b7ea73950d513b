#pragma once
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

// Settings of the reference server; every field can be set on the command line.
struct ServerConfig {
    QHostAddress listenAddress = QHostAddress::LocalHost;
    quint16 port = 9090;
    QString databasePath = QStringLiteral("morvatek.sqlite");   // or postgresql://user@host:port/dbname
    QString documentsFolder;         // downloadable documents; empty: beside the database (info_content.h)
    QString tlsCertificate;          // PEM; TLS is on when certificate and key are both set
    QString tlsPrivateKey;
    bool allowPlainRemote = false;   // without TLS, only loopback peers are served unless this is set
    qint64 maxRequestBytes = 16 * 1024 * 1024;
    qint64 requestItemBudget = 100000;   // CBOR items in a request's object and array slots
    int helloTimeoutMs = 10000;      // from accepting a connection to its whole hello (TLS included)
    int frameTimeoutMs = 60000;      // from a request's first byte to its last
    int ioTimeoutMs = 30000;         // a peer idle this long between requests is dropped
    int maxConnections = 1000;       // beyond these a peer is told "sunucu meşgul" and closed
    int maxConnectionsPerAddress = 64;
    // Load balancers whose connections start with a PROXY header naming the client, which then
    // counts as the peer everywhere; nobody else may name an address.
    QList<QPair<QHostAddress, int>> trustedProxies;
    int proxyHeaderTimeoutMs = 2000; // from accepting a balancer's connection to its whole header
    int preLoginCallsPerMinute = 30; // BuyukGetir and the account requests, per address
    int workerThreads = 8;           // run requests; connections wait on the I/O thread, not here
    QString updateFile;              // served by DosyaIndir
    QString ratesUrl;                // daily exchange rates (central bank XML); empty: set by hand
    // Logins: a session ends after this long unused; after loginFailureLimit wrong passwords within
    // loginFailureWindowSeconds for one workstation or one user name, passwords are not checked
    // until the oldest of them is that old.
    int sessionIdleSeconds = 12 * 3600;
    int loginFailureLimit = 5;
    int loginFailureWindowSeconds = 15 * 60;
};
