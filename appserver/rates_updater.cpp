/*
 * Fetches the rates at start and then every 24 hours, parses the answer and stores it through a
 * database connection opened for the handling thread. Each outcome is reported through fetched.
 */
#include "rates_updater.h"

#include "database.h"
#include "info_content.h"
#include "server/remote_error.h"

#include <QNetworkReply>

namespace {

constexpr int kDayMs = 24 * 60 * 60 * 1000;
constexpr int kTimeoutMs = 30000;
constexpr qint64 kMaxBytes = 1024 * 1024;

} // namespace

RatesUpdater::RatesUpdater(const ServerConfig &config, QUrl url, QObject *parent)
    : QObject(parent), m_config(config), m_url(std::move(url))
{
    m_daily.setInterval(kDayMs);
    connect(&m_daily, &QTimer::timeout, this, &RatesUpdater::fetchNow);
    // A transfer that stalls for 30 seconds is aborted and ends as a failed read.
    m_network.setTransferTimeout(kTimeoutMs);
}

void RatesUpdater::start()
{
    // The timer's first turn is a day away, so the first read is made here at once.
    m_daily.start();
    fetchNow();
}

void RatesUpdater::fetchNow()
{
    QNetworkReply *reply = m_network.get(QNetworkRequest(m_url));
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting past 1 MiB ends the reply with an error, so finished reports a failure.
        if (received > kMaxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Scheduled first so that every return path below frees the reply.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            emit fetched(false, reply->errorString());
            return;
        }
        const std::optional<ExchangeRates> rates = parseCentralBankRates(reply->readAll());
        if (!rates) {
            emit fetched(false, QStringLiteral("no USD and EUR selling rates in the answer"));
            return;
        }
        try {
            QSqlDatabase db = openThreadDatabase(m_config);
            storeExchangeRates(db, *rates, m_url.toString());
        } catch (const RemoteError &e) {
            emit fetched(false, e.message());
            return;
        }
        emit fetched(true, QString());
    });
}
