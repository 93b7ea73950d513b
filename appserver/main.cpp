// morvatek-server: the reference application server. Built a second time with MORVATEK_DEMO as
// morvatek-demo-server, which can seed the demo data set (--demo); the production server cannot.
#include "admin.h"
#include "database.h"
#include "rates_updater.h"
#include "http_side.h"
#include "mail_delivery.h"
#include "methods_all.h"
#include "private_file.h"
#include "proxy_header.h"
#include "rpc_server.h"
#include "sql_dialect.h"
#if MORVATEK_DEMO
#include "demo_seed.h"
#else
// Lets parse and main keep one signature in both builds; the production build never reads it.
struct DemoOptions {};
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHttpServer>
#include <QSettings>
#include <QTextStream>

namespace {

// Fills the outputs from the command line and the optional configuration file, returning false for
// a value that cannot be used. QCommandLineParser::process itself ends the program on --help or an
// unknown option.
bool parse(QCoreApplication &app, ServerConfig &config, bool &demo, DemoOptions &demoOptions, quint16 &httpPort,
           QStringList &adminArgs, SmtpSettings &smtp)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Morvatek reference application server"));
    p.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("address"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (default 9090; 0 picks a free one)."), QStringLiteral("port"));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("SQLite database file, or postgresql://user@host:port/dbname (password from PGPASSWORD or ~/.pgpass)."), QStringLiteral("file|url"));
    const QCommandLineOption documents(QStringLiteral("documents"), QStringLiteral("Folder of the downloadable documents (default: beside the SQLite file; with PostgreSQL <dbname>-belgeler here)."), QStringLiteral("folder"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("Seed the demo data when the database is empty."));
    const QCommandLineOption stock(QStringLiteral("demo-stock"), QStringLiteral("Number of demo stock items."), QStringLiteral("n"));
    const QCommandLineOption cert(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate; with --tls-key turns TLS on."), QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("tls-key"), QStringLiteral("PEM private key."), QStringLiteral("file"));
    const QCommandLineOption update(QStringLiteral("update-file"), QStringLiteral("Program update served to clients."), QStringLiteral("file"));
    const QCommandLineOption threads(QStringLiteral("threads"), QStringLiteral("Worker threads (default 8)."), QStringLiteral("n"));
    const QCommandLineOption plain(QStringLiteral("allow-plain"), QStringLiteral("Serve other hosts without TLS (passwords cross the network in clear)."));
    const QCommandLineOption maxConn(QStringLiteral("max-connections"), QStringLiteral("Open connections at most (default 1000)."), QStringLiteral("n"));
    const QCommandLineOption maxPerAddress(QStringLiteral("max-per-address"), QStringLiteral("Open connections per client address at most (default 64)."), QStringLiteral("n"));
    const QCommandLineOption rates(QStringLiteral("rates-url"), QStringLiteral("Daily exchange rates in the central bank's XML form, read at start and once a day."), QStringLiteral("url"));
    const QCommandLineOption http(QStringLiteral("http-port"), QStringLiteral("Port of the HTTP side (/ip.php, /health); 0 or absent: off."), QStringLiteral("port"));
    const QCommandLineOption configFile(QStringLiteral("config"), QStringLiteral("Configuration file: key = value lines named as these options; the command line wins."), QStringLiteral("file"));
    p.addOptions({listen, port, db, documents, cert, key, update, threads, http, plain, maxConn, maxPerAddress, rates, configFile});
    // Only the demo build registers these options, so the production server rejects --demo as an
    // unknown option.
    if (MORVATEK_DEMO)
        p.addOptions({demoOpt, stock});
    const QCommandLineOption idle(QStringLiteral("session-idle"), QStringLiteral("Minutes after which an unused login session ends (default 720)."), QStringLiteral("minutes"));
    const QCommandLineOption failures(QStringLiteral("login-failures"), QStringLiteral("Wrong passwords per workstation or user name before passwords are no longer checked for a while (default 5)."), QStringLiteral("n"));
    const QCommandLineOption failureWindow(QStringLiteral("login-failure-window"), QStringLiteral("Minutes over which wrong passwords count (default 15)."), QStringLiteral("minutes"));
    p.addOptions({idle, failures, failureWindow});
    // Mail to the dealer. The password only from the configuration file (smtp-password) or the
    // environment (MORVATEK_SMTP_PASSWORD): a command line is visible to every user of the machine.
    const QCommandLineOption smtpUrl(QStringLiteral("smtp-url"), QStringLiteral("SMTP server for mail to the dealer: smtp://host:port or smtps://host:port; absent: mail stays in the outbox."), QStringLiteral("url"));
    const QCommandLineOption smtpTo(QStringLiteral("smtp-to"), QStringLiteral("The dealer's mail address, the only recipient."), QStringLiteral("address"));
    const QCommandLineOption smtpFrom(QStringLiteral("smtp-from"), QStringLiteral("Sender address of the mails."), QStringLiteral("address"));
    const QCommandLineOption smtpUser(QStringLiteral("smtp-user"), QStringLiteral("SMTP user name; the password comes from MORVATEK_SMTP_PASSWORD or smtp-password in the configuration file."), QStringLiteral("name"));
    p.addOptions({smtpUrl, smtpTo, smtpFrom, smtpUser});
    const QCommandLineOption trustedProxy(QStringLiteral("trusted-proxy"), QStringLiteral("A load balancer (address or address/prefix; repeatable) whose connections start with a PROXY header naming the client; its connections without one are closed."), QStringLiteral("address[/prefix]"));
    p.addOption(trustedProxy);
    p.addPositionalArgument(QStringLiteral("admin"), QStringLiteral("admin <verb> ...: back-office command (admin help lists the verbs)."));
    p.process(app);
    // main accepts positional arguments only when the first one is "admin".
    adminArgs = p.positionalArguments();

    std::unique_ptr<QSettings> file;
    if (p.isSet(configFile)) {
        // The file is INI-style: a line such as "port = 9090" sets the option whose first name is
        // its key.
        file = std::make_unique<QSettings>(p.value(configFile), QSettings::IniFormat);
        if (file->status() != QSettings::NoError) {
            qCritical("morvatek-server: cannot read %s", qPrintable(p.value(configFile)));
            return false;
        }
    }
    // The command line value wins over the file value. A key that is missing from both gives an
    // empty string.
    const auto isSet = [&](const QCommandLineOption &o) { return p.isSet(o) || (file && file->contains(o.names().first())); };
    const auto value = [&](const QCommandLineOption &o) {
        return p.isSet(o) || !file ? p.value(o) : file->value(o.names().first()).toString();
    };
    // An address QHostAddress cannot parse makes the arguments invalid.
    if (isSet(listen) && !config.listenAddress.setAddress(value(listen)))
        return false;
    // Once a number fails to parse, the later numeric options are skipped and parse returns false,
    // which makes main exit with code 2.
    bool ok = true;
    if (isSet(port))
        config.port = quint16(value(port).toUInt(&ok));
    if (isSet(db))
        config.databasePath = value(db);
    // These are read even when they are not set, so an absent option leaves an empty string, which
    // the rest of the server reads as its default or as off.
    config.documentsFolder = value(documents);
    config.tlsCertificate = value(cert);
    config.tlsPrivateKey = value(key);
    config.updateFile = value(update);
    config.ratesUrl = value(rates);
    if (ok && isSet(threads))
        config.workerThreads = value(threads).toInt(&ok);
    // A flag: its presence on the command line or as a key in the file turns it on, whatever value
    // the file gives it.
    config.allowPlainRemote = isSet(plain);
    if (ok && isSet(maxConn))
        config.maxConnections = value(maxConn).toInt(&ok);
    if (ok && isSet(maxPerAddress))
        config.maxConnectionsPerAddress = value(maxPerAddress).toInt(&ok);
    if (ok && isSet(http))
        httpPort = quint16(value(http).toUInt(&ok));
    if (ok && isSet(idle))
        config.sessionIdleSeconds = value(idle).toInt(&ok) * 60;
    if (ok && isSet(failures))
        config.loginFailureLimit = value(failures).toInt(&ok);
    if (ok && isSet(failureWindow))
        config.loginFailureWindowSeconds = value(failureWindow).toInt(&ok) * 60;
    // Repeatable; in the configuration file one line, the balancers separated by commas.
    const QStringList proxies = p.isSet(trustedProxy) || !file ? p.values(trustedProxy)
                                                               : file->value(trustedProxy.names().first()).toStringList();
    for (const QString &proxy : proxies) {
        proxyproto::Subnet subnet;
        // A single malformed entry stops the start-up, so no listed balancer is silently dropped.
        if (!proxyproto::parseSubnet(proxy, &subnet)) {
            qCritical("morvatek-server: trusted-proxy: not an address or address/prefix: %s", qPrintable(proxy));
            return false;
        }
        config.trustedProxies.append(subnet);
    }
    // An empty smtp-url leaves delivery off, and mail then stays queued in the outbox.
    smtp.url = value(smtpUrl);
    smtp.dealerAddress = value(smtpTo);
    smtp.sender = value(smtpFrom);
    smtp.user = value(smtpUser);
    // The environment wins over the file. There is no command-line option for the password.
    smtp.password = qEnvironmentVariableIsSet("MORVATEK_SMTP_PASSWORD")
                        ? qEnvironmentVariable("MORVATEK_SMTP_PASSWORD")
                        : (file ? file->value(QStringLiteral("smtp-password")).toString() : QString());
    // The settings are checked only when delivery is on. The message printed names the problem and
    // never contains the password.
    if (smtp.enabled() && !smtpSettingsProblem(smtp).isEmpty()) {
        qCritical("morvatek-server: mail delivery: %s", qPrintable(smtpSettingsProblem(smtp)));
        return false;
    }
    // MORVATEK_DEMO is 0 in the production build, so demo stays false there whatever the command
    // line says.
    demo = MORVATEK_DEMO && p.isSet(demoOpt);
#if MORVATEK_DEMO
    // The stock count is read from the command line only, not from the configuration file.
    if (ok && p.isSet(stock))
        demoOptions.stockItems = p.value(stock).toInt(&ok);
#else
    (void)demoOptions;
#endif
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvatek-server"));
    QTextStream out(stdout);

    ServerConfig config;
    bool demo = false;
    DemoOptions demoOptions;
    quint16 httpPort = 0;
    QStringList adminArgs;
    SmtpSettings smtp;
    // Exit code 2 marks unusable arguments and 1 marks a failure while running.
    if (!parse(app, config, demo, demoOptions, httpPort, adminArgs, smtp)
        || (!adminArgs.isEmpty() && adminArgs.first() != QLatin1String("admin"))) {
        qCritical("morvatek-server: invalid arguments (see --help)");
        return 2;
    }
    QString error;
    DatabaseAddress address;
    // The address chooses the backend. Only SQLite has a local file that needs preparing.
    if (!parseDatabaseAddress(config.databasePath, &address, &error)) {
        qCritical("morvatek-server: %s", qPrintable(error));
        return 2;
    }
    const bool sqlite = address.backend == Backend::SQLite;
    // The SQLite file is prepared through createPrivateFile before the first connection is opened.
    if (sqlite && !createPrivateFile(config.databasePath, &error)) {
        qCritical("morvatek-server: database %s: %s", qPrintable(config.databasePath), qPrintable(error));
        return 1;
    }
    try {
        QSqlDatabase db = openThreadDatabase(config);
        // The schema is migrated before seeding, admin verbs or serving, since all of them use it.
        migrate(db);
        // Earlier versions sealed passwords under a key kept beside the database; nothing is sealed now.
        if (sqlite)
            QFile::remove(config.databasePath + QStringLiteral(".key"));
#if MORVATEK_DEMO
        if (demo) {
            // Seeding comes before the admin check, so --demo works together with an admin verb.
            seedDemo(db, demoOptions);
            // The passwords go to a file only this user can read, not to the output, which often ends
            // up in a log anyone may read.
            const QString logins = (sqlite ? config.databasePath : address.name) + QStringLiteral(".logins.txt");
            if (!writePrivateFile(logins, demoLoginsText().toUtf8(), &error)) {
                qCritical("morvatek-server: %s: %s", qPrintable(logins), qPrintable(error));
                return 1;
            }
            out << "Demo log-ins (with their passwords) are in " << logins << Qt::endl;
        }
#endif
        if (!adminArgs.isEmpty()) {
            registerAllAdminVerbs();
            // Admin mode runs one verb and exits without starting any listener. mid(1) drops the
            // word "admin".
            return runAdmin(db, config, adminArgs.mid(1), out);
        }
    } catch (const RemoteError &e) {
        qCritical("morvatek-server: database: %s", qPrintable(e.message()));
        return 1;
    }

    MethodRegistry registry;
    registerAllMethods(registry);
    // The registry is moved into the server, which keeps the registered methods.
    RpcServer server(config, std::move(registry));
    if (!server.start(&error)) {
        qCritical("morvatek-server: cannot listen on %s:%u: %s", qPrintable(config.listenAddress.toString()),
                  unsigned(config.port), qPrintable(error));
        return 1;
    }
    // server.port() reports the port actually bound, which differs from config.port when it is 0.
    out << "morvatek-server listening on " << config.listenAddress.toString() << ':' << server.port()
        << (config.tlsCertificate.isEmpty() ? "" : " (TLS)") << Qt::endl;
    std::unique_ptr<QHttpServer> httpSide;
    if (httpPort != 0) {
        // The port actually bound is written back into httpPort. The health check captures config
        // by reference, and config lives until main returns.
        httpSide = startHttpSide(config.listenAddress, httpPort, &httpPort, &error,
                                 [&config] { return databaseReachable(config); });
        if (!httpSide) {
            qCritical("morvatek-server: HTTP side: %s", qPrintable(error));
            return 1;
        }
        out << "morvatek-server HTTP side on " << config.listenAddress.toString() << ':' << httpPort << Qt::endl;
    }
    std::unique_ptr<RatesUpdater> ratesUpdater;
    if (!config.ratesUrl.isEmpty()) {
        ratesUpdater = std::make_unique<RatesUpdater>(config, QUrl::fromUserInput(config.ratesUrl));
        // Only failures are logged; a successful store says nothing.
        QObject::connect(ratesUpdater.get(), &RatesUpdater::fetched, [](bool stored, const QString &problem) {
            if (!stored)
                qWarning("morvatek-server: exchange rates not updated: %s", qPrintable(problem));
        });
        ratesUpdater->start();
    }
    std::unique_ptr<MailDelivery> mailDelivery;
    if (smtp.enabled()) {
        // The delivery thread starts inside this constructor and sends at once. When main returns,
        // the unique_ptr destroys it, which stops and joins that thread.
        mailDelivery = std::make_unique<MailDelivery>(config, smtp);
        out << "mail to the dealer goes to " << smtp.dealerAddress << " through "
            << QUrl(smtp.url).toString(QUrl::RemoveUserInfo) << Qt::endl;
    }
    // After the event loop ends, the mail delivery, rates updater, HTTP side and RPC server are
    // destroyed in the reverse of their creation order.
    return app.exec();
}
