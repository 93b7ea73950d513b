#pragma once
#include "server_config.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>

// Reads the daily exchange rates from a URL in the central bank's daily XML form (any scheme the
// network layer knows, file: included) at start and once a day, and stores the USD and EUR selling
// rates. A failed read keeps the rates the database holds and is retried at the next turn.
class RatesUpdater : public QObject {
    Q_OBJECT
public:
    RatesUpdater(const ServerConfig &config, QUrl url, QObject *parent = nullptr);

    void start();
    void fetchNow();

signals:
    // After each read: whether new rates were stored, and why not when they were not.
    void fetched(bool stored, const QString &problem);

private:
    ServerConfig m_config;
    QUrl m_url;
    QNetworkAccessManager m_network;
    QTimer m_daily;
};
