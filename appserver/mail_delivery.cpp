/*
 * Queues mail for the dealer in mail_outbox and delivers it over SMTP through libcurl, building
 * each message itself: a subject cleaned to one line and sent as encoded words, and a base64 body
 * with CR LF lines. deliverDueMail reads up to kRowsPerPass due ids, then for each one claims the
 * row with a conditional UPDATE that pushes next_attempt_at past the delivery's time-out, composes
 * and sends it, and finally marks it sent, schedules a backed-off retry, or makes it due again
 * when stopping cuts the send short. MailDelivery owns one thread running run(), which calls
 * deliverDueMail and then sleeps on m_changed for pollSeconds or until wake() or the destructor
 * sets a flag under m_mutex. The stop check handed to curl's progress callback reads m_stop under
 * that same mutex, so destroying the object abandons a send in progress.
 */
#include "mail_delivery.h"

#include "database.h"
#include "server/remote_error.h"

#include <QHostAddress>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

// Zero-padded, fixed-width fields in UTC make the text order follow the time order, which the
// next_attempt_at <= ? comparisons depend on.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'");   // as the outbox's defaults write it
// Rows beyond this many wait for the next pass, which comes pollSeconds later or at once after
// wake().
constexpr int kRowsPerPass = 50;
// With the default 60-second time-out, a claimed row stays not due for 60 + 60 = 120 seconds.
constexpr int kClaimMarginSeconds = 60;   // beyond the delivery's own time-out
// The base64 line length of MIME bodies.
constexpr int kBase64LineChars = 76;
// 39 is a multiple of 3, so only the final word of a subject can end in = padding.
constexpr int kEncodedWordBytes = 39;   // 52 base64 characters: even after "Subject: " a line stays within 78

// Converts to UTC before formatting, so equal instants given in different zones give the same
// text.
QString outboxTime(const QDateTime &t)
{
    return t.toUTC().toString(kTimeFormat);
}

// Exactly one @, with a non-empty side before and after it and none of whitespace, <, >, (, ), [,
// ], backslash, comma, semicolon, colon or double quote. "a@b" passes, while "Name <a@b>" and
// "a@b@c" fail, which keeps the address usable inside <...> in the headers and in MAIL FROM.
bool plainAddress(const QString &address)
{
    static const QRegularExpression form(QStringLiteral("^[^\\s<>()\\[\\]\\\\,;:@\"]+@[^\\s<>()\\[\\]\\\\,;:@\"]+$"));
    return form.match(address).hasMatch();
}

// Nothing that could end a header line or start a new one survives.
QString oneLine(const QString &text)
{
    // Tabs become spaces, and CR, LF and every other Other_Control character, U+2028 and U+2029
    // are dropped. For example "Hi\r\nBcc: x" becomes "HiBcc: x", so it can no longer start a
    // header line.
    QString line;
    line.reserve(text.size());
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\t'))
            line += QLatin1Char(' ');
        else if (ch.category() != QChar::Other_Control && ch != QChar::LineSeparator && ch != QChar::ParagraphSeparator)
            line += ch;
    }
    return line.trimmed();
}

// RFC 2047 encoded words of at most kEncodedWordBytes UTF-8 bytes each, never splitting a character,
// folded onto continuation lines.
QByteArray encodedWords(const QString &text)
{
    // Each code point's UTF-8 bytes go into the current piece until the next one would pass 39
    // bytes. With twenty two-byte characters (40 bytes), the first word takes 19 of them (38
    // bytes) and the second word takes one.
    QList<QByteArray> words;
    QByteArray piece;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair moves as one unit so its four UTF-8 bytes are never split across words.
        // A high surrogate at the very end is taken alone.
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, width).toUtf8();
        if (piece.size() + bytes.size() > kEncodedWordBytes) {
            words << piece;
            piece.clear();
        }
        piece += bytes;
        i += width;
    }
    // An empty subject still yields one empty encoded word, so the Subject header always has a
    // value.
    if (!piece.isEmpty() || words.isEmpty())
        words << piece;
    QByteArray out;
    for (const QByteArray &word : words) {
        // Each word after the first starts a folded continuation line, which begins with a space.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return out;
}

// For example, 100 bytes encode to 136 characters, sent as a line of 76 and a line of 60, each
// ending in CR LF.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    for (qsizetype at = 0; at < encoded.size(); at += kBase64LineChars)
        out += encoded.mid(at, kBase64LineChars) + "\r\n";
    return out;
}

QString crlfLines(const QString &text)
{
    QString lines = text;
    // CR LF and lone CR are first collapsed to LF, so the next step cannot double a CR.
    // "a\r\nb\rc" becomes "a\r\nb\r\nc".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Holds a reference to the message, which must outlive curl_easy_perform. In sendMail it is the
// caller's argument.
struct Upload {
    const QByteArray &data;
    qsizetype sent = 0;
};

// Copies at most size*count bytes from the current position. Returning 0 after the last byte is
// what tells libcurl the upload has ended.
size_t readUpload(char *buffer, size_t size, size_t count, void *userData)
{
    auto *upload = static_cast<Upload *>(userData);
    const size_t n = std::min(size * count, size_t(upload->data.size() - upload->sent));
    memcpy(buffer, upload->data.constData() + upload->sent, n);
    upload->sent += qsizetype(n);
    return n;
}

// userData is sendMail's StopCheck. A non-zero return makes libcurl abort the transfer with an
// error.
int checkStop(void *userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return (*static_cast<const StopCheck *>(userData))() ? 1 : 0;
}

// These let unique_ptr free the curl handle and the recipient list on every return path of
// sendMail.
struct CurlDeleter {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// A host counts as loopback only if it is a literal loopback address or the name localhost in any
// letter case. Other names are not resolved and count as remote.
bool isLoopbackHost(const QString &host)
{
    const QHostAddress address(host);
    return address.isNull() ? host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 : address.isLoopback();
}

} // namespace

QString smtpSettingsProblem(const SmtpSettings &smtp)
{
    // The checks run in order and the first one that fails is reported. StrictMode rejects
    // addresses that a tolerant parse would repair.
    const QUrl url(smtp.url, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("smtp") && url.scheme() != QLatin1String("smtps")))
        return QStringLiteral("the SMTP address must look like smtp://host:port or smtps://host:port");
    // Credentials written into the URL are refused, so the password only ever travels through the
    // user and password fields.
    if (!url.userInfo().isEmpty())
        return QStringLiteral("no user or password in the SMTP address: use smtp-user and MORVATEK_SMTP_PASSWORD");
    if (!plainAddress(smtp.dealerAddress))
        return QStringLiteral("the dealer's mail address (smtp-to) is missing or not a plain address");
    if (!plainAddress(smtp.sender))
        return QStringLiteral("the sender's mail address (smtp-from) is missing or not a plain address");
    // A line break in the user name could split an SMTP command.
    if (smtp.user.contains(QLatin1Char('\r')) || smtp.user.contains(QLatin1Char('\n')))
        return QStringLiteral("the SMTP user name holds a line break");
    return {};
}

qint64 retryDelaySeconds(const SmtpSettings &smtp, int attempts)
{
    // With the defaults (60, cap 21600): 1 attempt gives 60, 3 give 240, and 10 would give 30720,
    // which is capped to 21600. Doubling stops at the cap, so the value cannot overflow. Attempts
    // of 1 or less give firstRetrySeconds.
    qint64 delay = smtp.firstRetrySeconds;
    for (int i = 1; i < attempts && delay < smtp.maxRetrySeconds; ++i)
        delay *= 2;
    return std::min<qint64>(delay, smtp.maxRetrySeconds);
}

qint64 queueDealerMail(QSqlDatabase &db, const QVariant &userId, const QVariant &customerId, const QString &computerId,
                       const QString &subject, const QString &body)
{
    // The row's other columns (sent_at, attempts, next_attempt_at) take the table's defaults,
    // which makes the row due for the next pass.
    QSqlQuery q = runQuery(db,
                           QStringLiteral("INSERT INTO mail_outbox (user_id, customer_id, computer_id, subject, body)"
                                          " VALUES (?, ?, ?, ?, ?) RETURNING id"),
                           {userId, customerId, computerId, subject, body});
    if (!q.next())
        throw RemoteError(QStringLiteral("İleti kaydedilemedi."), QStringLiteral("DatabaseError"));
    return q.value(0).toLongLong();
}

QByteArray composeMail(const SmtpSettings &smtp, qint64 id, const QString &subject, const QString &body,
                       const QDateTime &date)
{
    // smtpSettingsProblem guarantees the sender holds exactly one @, so domain is the part after
    // it.
    const QByteArray sender = oneLine(smtp.sender).toUtf8();
    const QByteArray domain = sender.mid(sender.indexOf('@') + 1);
    QByteArray mail;
    // Uses the C locale, so day and month names are English whatever the system locale is.
    mail += "Date: " + QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1()
            + " +0000\r\n";
    mail += "From: <" + sender + ">\r\n";
    mail += "To: <" + oneLine(smtp.dealerAddress).toUtf8() + ">\r\n";
    mail += "Subject: " + encodedWords(oneLine(subject)) + "\r\n";
    // For example, row 7 composed at epoch second 1000 gets <outbox-7.1000@domain>.
    mail += "Message-ID: <outbox-" + QByteArray::number(id) + '.' + QByteArray::number(date.toSecsSinceEpoch()) + '@'
            + domain + ">\r\n";
    mail += "MIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=UTF-8\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "\r\n";
    mail += base64Lines(crlfLines(body).toUtf8());
    return mail;
}

std::optional<QString> sendMail(const SmtpSettings &smtp, const QByteArray &message, const StopCheck &stopping)
{
    static std::once_flag global;
    // curl_global_init is not thread-safe, and call_once runs it once per process even when
    // several threads send.
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return QStringLiteral("libcurl could not start");
    const QByteArray url = smtp.url.toUtf8();
    const QByteArray from = '<' + smtp.sender.toUtf8() + '>';
    const QByteArray to = '<' + smtp.dealerAddress.toUtf8() + '>';
    const QByteArray user = smtp.user.toUtf8();
    const QByteArray password = smtp.password.toUtf8();
    // The recipient list is freed only after curl_easy_perform, because libcurl uses it during the
    // transfer.
    std::unique_ptr<curl_slist, SlistDeleter> recipients(curl_slist_append(nullptr, to.constData()));
    Upload upload{message};
    char error[CURL_ERROR_SIZE] = {};
    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Only SMTP and SMTPS are allowed, so a URL with any other scheme fails instead of being
    // fetched.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Stops libcurl from using signals for its time-outs, which could interfere with the other
    // threads of the server.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(smtp.timeoutSeconds));
    // Connecting may take at most 30 seconds, and never longer than the whole delivery's time-out.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(std::min(smtp.timeoutSeconds, 30)));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    if (stopping) {
        // libcurl calls the transfer-info callback only when NOPROGRESS is off.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, checkStop);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &stopping);
    }
    // Without a user name no login is attempted, and any password is not sent.
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    // A password never crosses another network in clear: without TLS the delivery fails instead.
    const bool secretAcrossNetwork = !password.isEmpty() && !isLoopbackHost(QUrl(smtp.url).host());
    // CURLUSESSL_ALL fails the delivery when STARTTLS is not available. CURLUSESSL_TRY uses it
    // when the server offers it. With smtps, TLS starts at connect either way.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(secretAcrossNetwork ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK)
        return std::nullopt;
    // The error buffer usually carries the server's or transport's detail. curl_easy_strerror is
    // the fallback when it is empty.
    return QString::fromUtf8(error[0] ? error : curl_easy_strerror(result));
}

DeliveryPass deliverDueMail(QSqlDatabase &db, const SmtpSettings &smtp, const QDateTime &now, const StopCheck &stopping)
{
    // One timestamp serves the whole pass, both to select rows and as the claim's condition.
    const QString dueBy = outboxTime(now);
    QList<qint64> candidates;
    {
        QSqlQuery q = runQuery(db,
                               QStringLiteral("SELECT id FROM mail_outbox"
                                              " WHERE sent_at IS NULL AND next_attempt_at <= ? ORDER BY id LIMIT ?"),
                               {dueBy, kRowsPerPass});
        while (q.next())
            candidates.append(q.value(0).toLongLong());
    }
    // A claimed row is not due again before its delivery has surely ended, unless this server stops
    // for good in between: then another server sends it once the claim runs out.
    const QString claimedUntil = outboxTime(now.addSecs(smtp.timeoutSeconds + kClaimMarginSeconds));
    DeliveryPass pass;
    for (const qint64 id : candidates) {
        int attempts = 0;
        QString subject;
        QString body;
        {
            // One statement claims the row: of several servers (or loops) on one database that saw it
            // due, only one still finds it due here; on PostgreSQL the others wait for that one's
            // update and then find the row changed.
            QSqlQuery claim = runQuery(db,
                                       QStringLiteral("UPDATE mail_outbox SET next_attempt_at = ?"
                                                      " WHERE id = ? AND sent_at IS NULL AND next_attempt_at <= ?"
                                                      " RETURNING attempts, subject, body"),
                                       {claimedUntil, id, dueBy});
            // Another server or loop claimed or sent the row after the SELECT. It is skipped and
            // counts as neither sent nor failed.
            if (!claim.next())
                continue;
            // The count includes the current try.
            attempts = claim.value(0).toInt() + 1;
            subject = claim.value(1).toString();
            body = claim.value(2).toString();
        }
        // The pass time is the Date header and goes into the Message-ID.
        const std::optional<QString> problem = sendMail(smtp, composeMail(smtp, id, subject, body, now), stopping);
        // A failure seen while stopping is taken as the abandon. attempts is left unchanged, and
        // the loop ends so the remaining candidates stay due.
        if (problem && stopping && stopping()) {
            // Abandoned, not refused: due again at once.
            runIdempotent(db, QStringLiteral("UPDATE mail_outbox SET next_attempt_at = ? WHERE id = ? AND sent_at IS NULL"),
                          {dueBy, id});
            break;
        }
        // Marked on a fresh connection if need be: a mail that went out must not go out again.
        if (!problem) {
            // sent_at records when the send actually finished, not when the pass began.
            runIdempotent(db, QStringLiteral("UPDATE mail_outbox SET sent_at = ?, attempts = ?, last_error = '' WHERE id = ?"),
                          {outboxTime(QDateTime::currentDateTimeUtc()), attempts, id});
            ++pass.sent;
            continue;
        }
        // The wait is counted from the start of the pass, not from the end of the send.
        const QDateTime next = now.addSecs(retryDelaySeconds(smtp, attempts));
        // sent_at IS NULL keeps a row that was already marked sent from getting a retry time.
        runIdempotent(db,
                      QStringLiteral("UPDATE mail_outbox SET attempts = ?, next_attempt_at = ?, last_error = ?"
                                     " WHERE id = ? AND sent_at IS NULL"),
                      {attempts, outboxTime(next), *problem, id});
        qWarning("mail %lld to the dealer not delivered (try %d, next at %s): %s", id, attempts,
                 qPrintable(outboxTime(next)), qPrintable(*problem));
        ++pass.failed;
    }
    return pass;
}

// m_thread is declared last, so every other member exists before run() starts. Moving its
// declaration above them would let the thread read unconstructed members.
MailDelivery::MailDelivery(ServerConfig config, SmtpSettings smtp)
    : m_config(std::move(config)), m_smtp(std::move(smtp)), m_thread([this] { run(); })
{
}

MailDelivery::~MailDelivery()
{
    {
        const std::lock_guard lock(m_mutex);
        // The flag is set under the mutex so a run() between its predicate check and its wait
        // cannot miss the notification. The stop check then ends any send in progress, and join
        // waits for that pass to finish.
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void MailDelivery::wake()
{
    {
        const std::lock_guard lock(m_mutex);
        // run() clears m_woken only when a pass starts. A wake during a pass therefore makes its
        // wait return at once, and one more pass follows.
        m_woken = true;
    }
    m_changed.notify_all();
}

void MailDelivery::run()
{
    // The lock guards only the two flags. It is released for the whole pass so wake() and the
    // destructor never wait on a delivery.
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        m_woken = false;
        lock.unlock();
        try {
            QSqlDatabase db = openThreadDatabase(m_config);
            deliverDueMail(db, m_smtp, QDateTime::currentDateTimeUtc(), [this] {
                const std::lock_guard stopLock(m_mutex);
                return m_stop;
            });
        } catch (const RemoteError &e) {
            qWarning("mail delivery: %s", qPrintable(e.message()));
        }
        lock.lock();
        // Returns on stop, on wake, or after pollSeconds. The predicate guards against spurious
        // wake-ups.
        m_changed.wait_for(lock, std::chrono::seconds(m_smtp.pollSeconds), [this] { return m_stop || m_woken; });
    }
}
