// morvatek-server: the reference application server.
#include "admin.h"
#include "database.h"
#include "demo_seed.h"
#include "http_side.h"
#include "methods_all.h"
#include "private_file.h"
#include "rpc_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHttpServer>
#include <QTextStream>

namespace {

bool parse(QCoreApplication &app, ServerConfig &config, bool &demo, DemoOptions &demoOptions, quint16 &httpPort,
           QStringList &adminArgs)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Morvatek reference application server"));
    p.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("address"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (default 9090; 0 picks a free one)."), QStringLiteral("port"));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("SQLite database file."), QStringLiteral("file"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("Seed the demo data when the database is empty."));
    const QCommandLineOption stock(QStringLiteral("demo-stock"), QStringLiteral("Number of demo stock items."), QStringLiteral("n"));
    const QCommandLineOption cert(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate; with --tls-key turns TLS on."), QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("tls-key"), QStringLiteral("PEM private key."), QStringLiteral("file"));
    const QCommandLineOption update(QStringLiteral("update-file"), QStringLiteral("Program update served to clients."), QStringLiteral("file"));
    const QCommandLineOption threads(QStringLiteral("threads"), QStringLiteral("Worker threads (default 64)."), QStringLiteral("n"));
    const QCommandLineOption http(QStringLiteral("http-port"), QStringLiteral("Port of the HTTP side (/ip.php, /health); 0 or absent: off."), QStringLiteral("port"));
    p.addOptions({listen, port, db, demoOpt, stock, cert, key, update, threads, http});
    const QCommandLineOption idle(QStringLiteral("session-idle"), QStringLiteral("Minutes after which an unused login session ends (default 720)."), QStringLiteral("minutes"));
    const QCommandLineOption failures(QStringLiteral("login-failures"), QStringLiteral("Wrong passwords per workstation or user name before passwords are no longer checked for a while (default 5)."), QStringLiteral("n"));
    const QCommandLineOption failureWindow(QStringLiteral("login-failure-window"), QStringLiteral("Minutes over which wrong passwords count (default 15)."), QStringLiteral("minutes"));
    p.addOptions({idle, failures, failureWindow});
    p.addPositionalArgument(QStringLiteral("admin"), QStringLiteral("admin <verb> ...: back-office command (admin help lists the verbs)."));
    p.process(app);
    adminArgs = p.positionalArguments();

    if (p.isSet(listen) && !config.listenAddress.setAddress(p.value(listen)))
        return false;
    bool ok = true;
    if (p.isSet(port))
        config.port = quint16(p.value(port).toUInt(&ok));
    if (p.isSet(db))
        config.databasePath = p.value(db);
    config.tlsCertificate = p.value(cert);
    config.tlsPrivateKey = p.value(key);
    config.updateFile = p.value(update);
    if (ok && p.isSet(threads))
        config.workerThreads = p.value(threads).toInt(&ok);
    if (ok && p.isSet(http))
        httpPort = quint16(p.value(http).toUInt(&ok));
    if (ok && p.isSet(idle))
        config.sessionIdleSeconds = p.value(idle).toInt(&ok) * 60;
    if (ok && p.isSet(failures))
        config.loginFailureLimit = p.value(failures).toInt(&ok);
    if (ok && p.isSet(failureWindow))
        config.loginFailureWindowSeconds = p.value(failureWindow).toInt(&ok) * 60;
    demo = p.isSet(demoOpt);
    if (ok && p.isSet(stock))
        demoOptions.stockItems = p.value(stock).toInt(&ok);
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
    if (!parse(app, config, demo, demoOptions, httpPort, adminArgs)
        || (!adminArgs.isEmpty() && adminArgs.first() != QLatin1String("admin"))) {
        qCritical("morvatek-server: invalid arguments (see --help)");
        return 2;
    }
    QString error;
    if (!createPrivateFile(config.databasePath, &error)) {
        qCritical("morvatek-server: database %s: %s", qPrintable(config.databasePath), qPrintable(error));
        return 1;
    }
    try {
        QSqlDatabase db = openThreadDatabase(config);
        migrate(db);
        // Earlier versions sealed passwords under a key kept beside the database; nothing is sealed now.
        QFile::remove(config.databasePath + QStringLiteral(".key"));
        if (demo) {
            seedDemo(db, demoOptions);
            // The passwords go to a file only this user can read, not to the output, which often ends
            // up in a log anyone may read.
            const QString logins = config.databasePath + QStringLiteral(".logins.txt");
            if (!writePrivateFile(logins, demoLoginsText().toUtf8(), &error)) {
                qCritical("morvatek-server: %s: %s", qPrintable(logins), qPrintable(error));
                return 1;
            }
            out << "Demo log-ins (with their passwords) are in " << logins << Qt::endl;
        }
        if (!adminArgs.isEmpty()) {
            registerAllAdminVerbs();
            return runAdmin(db, config, adminArgs.mid(1), out);
        }
    } catch (const RemoteError &e) {
        qCritical("morvatek-server: database: %s", qPrintable(e.message()));
        return 1;
    }

    MethodRegistry registry;
    registerAllMethods(registry);
    RpcServer server(config, std::move(registry));
    if (!server.start(&error)) {
        qCritical("morvatek-server: cannot listen on %s:%u: %s", qPrintable(config.listenAddress.toString()),
                  unsigned(config.port), qPrintable(error));
        return 1;
    }
    out << "morvatek-server listening on " << config.listenAddress.toString() << ':' << server.port()
        << (config.tlsCertificate.isEmpty() ? "" : " (TLS)") << Qt::endl;
    std::unique_ptr<QHttpServer> httpSide;
    if (httpPort != 0) {
        httpSide = startHttpSide(config.listenAddress, httpPort, &httpPort, &error);
        if (!httpSide) {
            qCritical("morvatek-server: HTTP side: %s", qPrintable(error));
            return 1;
        }
        out << "morvatek-server HTTP side on " << config.listenAddress.toString() << ':' << httpPort << Qt::endl;
    }
    return app.exec();
}
