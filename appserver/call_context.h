#pragma once
#include "server/catalogue.h"
#include "server_config.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

class QIODevice;

// The proven user of a connection, as the users table holds them (never as a request says).
struct Caller {
    qint32 userId = 0;          // users.id (Sirano)
    qint32 userType = 0;        // MusteriTipi: 0, 3, 4 customer users; 1 salesperson; 2 dealer staff
    qint32 customerId = 0;      // the user's own customer account; 0 when it has none
    qint32 salespersonId = 0;   // users.salesperson_id; 0 when none
    QString loginName;
    QString computerId;
};

// How the connection's hello stands with the login: what the dispatcher and the login methods need
// beyond the proven user.
struct HelloLogin {
    enum class Outcome {
        Anonymous,        // no user named
        Password,         // user name and password proven in this hello
        Session,          // a valid session token
        Refused,          // wrong user name or password
        Inactive,         // the right password of an account that is not active
        Throttled,        // too many failed attempts: the password was not checked
        SessionExpired,   // a token that is unknown, revoked or idle too long
    };
    Outcome outcome = Outcome::Anonymous;
    QString computerId;        // the workstation the hello named
    QString password;          // Password, Inactive: BuyukGetir hands it back to the client's comparison
    QByteArray sessionHash;    // the stored form of this connection's session token
    QString newToken;          // only for Password: the token the hello answer carries
    QString refusal;           // Throttled, SessionExpired: the text shown to the user
};

// A stream result read from its source while the reply is sent, never held whole in memory.
struct StreamedResult {
    std::shared_ptr<QIODevice> source;
    qint64 length = 0;
};

// What a handler may know about its call: the worker's database connection, the configuration and
// who is calling. The dispatcher enforces the method's access rule before the handler runs; a
// handler of a customer method takes its customer from customerFor and nowhere else.
class CallContext {
public:
    CallContext(QSqlDatabase &database, const ServerConfig &serverConfig, QString peerAddress = {});

    QSqlDatabase &db;             // this worker's own connection
    const ServerConfig &config;

    // The proven user; refuses (AccessDenied) when nobody has logged in on this connection.
    const Caller &caller() const;
    bool loggedIn() const { return m_caller.has_value(); }
    // User types 1 (salesperson) and 2 (dealer staff).
    bool isStaff() const;
    // The customer the request names, when this caller may act for it: customer users for their own
    // account only, a salesperson for the customers assigned to them, type 2 for every customer.
    // Anything else (0 included) is refused with AccessDenied.
    qint32 customerFor(qint32 requested);
    // As customerFor, but 0 passes for staff who have not picked a customer yet.
    qint32 selectedCustomer(qint32 requested);

    const QString &peer() const { return m_peer; }
    void setCaller(std::optional<Caller> caller) { m_caller = std::move(caller); }
    const HelloLogin &login() const { return m_login; }
    void setLogin(HelloLogin login) { m_login = std::move(login); }

    // The method's stream result is `length` bytes of `source`, read as the reply goes out (the
    // handler leaves its result empty). A source that ends early cuts the connection, so the client
    // sees a short reply rather than a wrong one.
    void streamResultFrom(std::shared_ptr<QIODevice> source, qint64 length) { m_streamed = StreamedResult{std::move(source), length}; }
    std::optional<StreamedResult> takeStreamedResult() { return std::exchange(m_streamed, std::nullopt); }

    // The dispatcher's side: checks the rule before the handler, and after it that a customer
    // method asked customerFor (whatever the answer was).
    void enforce(wire::Access rule);
    bool customerChecked() const { return m_customerChecked; }

private:
    std::optional<Caller> m_caller;
    HelloLogin m_login;
    QString m_peer;
    bool m_customerChecked = false;
    std::optional<StreamedResult> m_streamed;
};

// Refusals of the access rules, in the words the client shows.
[[noreturn]] void refuseAccess(const QString &message);
