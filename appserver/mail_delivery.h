#pragma once
// Mail to the dealer. The mail methods only queue a message in the outbox (mail_outbox); when an SMTP
// server is configured, MailDelivery sends what is due from its own thread, marks each delivered row
// sent and leaves a refused one in the outbox for a later try, waiting longer after each failure.
#include "server_config.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Where the mail goes. The password comes from the configuration file or the environment, never
// from the command line; it is neither logged nor stored.
struct SmtpSettings {
    QString url;             // smtp://host:port (STARTTLS when offered) or smtps://host:port
    QString dealerAddress;   // the only recipient: callers cannot address mail elsewhere
    QString sender;          // envelope sender and From
    QString user;
    QString password;
    int timeoutSeconds = 60;          // one delivery, connect included
    int pollSeconds = 30;             // how often the outbox is looked at
    int firstRetrySeconds = 60;       // wait after the first failure, doubled after each further one
    int maxRetrySeconds = 6 * 3600;   // the wait never grows beyond this

    bool enabled() const { return !url.isEmpty(); }
};

// Why these settings cannot be used (in English, for the operator; no password in it); empty when
// they can.
QString smtpSettingsProblem(const SmtpSettings &smtp);

// The wait after `attempts` failed tries: firstRetrySeconds doubled per further failure, capped.
qint64 retryDelaySeconds(const SmtpSettings &smtp, int attempts);

// The company lines both mail forms send the dealer, from a request's fields of the same names.
template <typename Request>
QStringList companyLines(const Request &r)
{
    return {QStringLiteral("Firma: ") + r.firmaadi,
            QStringLiteral("Adres: ") + r.adres1 + QLatin1Char(' ') + r.adres2,
            QStringLiteral("İlçe / Şehir: ") + r.ilce + QStringLiteral(" / ") + r.sehir,
            QStringLiteral("Telefon: ") + r.telefon + QStringLiteral("  Faks: ") + r.fax,
            QStringLiteral("Vergi Dairesi / No: ") + r.vd + QStringLiteral(" / ") + r.vn,
            QStringLiteral("Yetkili: ") + r.yetkili};
}

// A message for the dealer, queued in the outbox; returns its id. No password ever goes in.
qint64 queueDealerMail(QSqlDatabase &db, const QVariant &userId, const QVariant &customerId, const QString &computerId,
                       const QString &subject, const QString &body);

// The message as it crosses the wire: control characters (CR and LF among them) removed from the
// subject, which travels as UTF-8 encoded words; the body as UTF-8 text in base64 with CR LF lines.
QByteArray composeMail(const SmtpSettings &smtp, qint64 id, const QString &subject, const QString &body,
                       const QDateTime &date);

// Asked during a delivery: true abandons it (the server is shutting down).
using StopCheck = std::function<bool()>;

// Sends one composed message to the dealer; the server's or the transport's complaint on failure.
std::optional<QString> sendMail(const SmtpSettings &smtp, const QByteArray &message, const StopCheck &stopping = {});

struct DeliveryPass {
    int sent = 0;
    int failed = 0;
};

// Tries every unsent outbox row whose next try is due at `now`, oldest first. Each row is claimed
// (its next try moved past the delivery's time-out) in one statement before it is sent, so several
// servers or loops on one database send a due row once. A delivery abandoned by `stopping` leaves
// its row due.
DeliveryPass deliverDueMail(QSqlDatabase &db, const SmtpSettings &smtp, const QDateTime &now,
                            const StopCheck &stopping = {});

// Runs deliverDueMail on a thread of its own at start and every pollSeconds, until destroyed.
class MailDelivery {
public:
    MailDelivery(ServerConfig config, SmtpSettings smtp);
    ~MailDelivery();
    MailDelivery(const MailDelivery &) = delete;
    MailDelivery &operator=(const MailDelivery &) = delete;

    // Looks at the outbox now rather than at the next turn.
    void wake();

private:
    void run();

    ServerConfig m_config;
    SmtpSettings m_smtp;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_woken = false;
    std::thread m_thread;
};
