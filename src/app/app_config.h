#pragma once
#include <QString>

// The program's settings with their built-in values. Each can be overridden from the environment
// (MORVATEK_<NAME>) so that the demo and the tests can point everything at loopback; nothing else
// in the program holds an address or a version number.
struct AppConfig {
    QString serverPublicAddress = QStringLiteral("b2b.morvatek.com.tr");   // MORVATEK_SERVER_PUBLIC
    QString serverLanAddress = QStringLiteral("192.168.1.10");             // MORVATEK_SERVER_LAN
    quint16 port = 9090;                                                   // MORVATEK_PORT
    int clientVersion = 6;                                                 // the program's own version
    QString webSite = QStringLiteral("www.morvatek.com.tr");               // MORVATEK_WEBSITE
    QString publicIpUrl = QStringLiteral("http://ip.morvatek.com.tr/ip.php");   // MORVATEK_PUBLIC_IP_URL
    int publicIpAttempts = 5;                                              // MORVATEK_PUBLIC_IP_ATTEMPTS
    bool useTls = true;                                                    // MORVATEK_TLS=0: plain, loopback only
    QString tlsCaFile;                                                     // MORVATEK_TLS_CA (PEM)
    // The publisher whose code signature a downloaded program update must carry to be started.
    QString updatePublisher = QStringLiteral("Morvatek");                  // MORVATEK_UPDATE_PUBLISHER

    // The built-in values with the environment's overrides applied.
    static AppConfig fromEnvironment();
};

// The configuration of this run (fromEnvironment() at first use; tests may replace it).
AppConfig &appConfig();
