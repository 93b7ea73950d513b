#pragma once
#include "database.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QUuid>
#include <cstdio>
#include <cstdlib>

// Where a test's server keeps its data. By default an SQLite file; when MORVATEK_TEST_PG names the
// file holding a throw-away PostgreSQL cluster's address (scripts/pg-cluster.sh, started by CTest's
// fixture), a fresh database of its own in that cluster, dropped again when the owner goes.
class TestStorage {
public:
    explicit TestStorage(const QString &sqliteFile) : m_address(sqliteFile)
    {
        const QByteArray urlFile = qgetenv("MORVATEK_TEST_PG");
        if (urlFile.isEmpty())
            return;
        QFile file(QString::fromLocal8Bit(urlFile));
        const QString cluster = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
        if (cluster.isEmpty()) {
            // CTest reads this line as "skipped" (SKIP_REGULAR_EXPRESSION).
            std::fputs("PostgreSQL is not available: the PostgreSQL variant of this test is skipped\n", stdout);
            std::fflush(stdout);
            std::_Exit(0);
        }
        m_name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
        m_cluster = cluster;
        admin(QStringLiteral("CREATE DATABASE ") + m_name);
        m_address = cluster.left(cluster.lastIndexOf(u'/') + 1) + m_name;
    }
    ~TestStorage()
    {
        if (m_name.isEmpty())
            return;
        // The server keeps its documents beside the working folder, named after the database.
        QDir(QDir::current().absoluteFilePath(m_name + QStringLiteral("-belgeler"))).removeRecursively();
        // FORCE: connections of the server's workers may still be open.
        admin(QStringLiteral("DROP DATABASE ") + m_name + QStringLiteral(" WITH (FORCE)"));
    }
    TestStorage(const TestStorage &) = delete;
    TestStorage &operator=(const TestStorage &) = delete;

    // The value for ServerConfig::databasePath.
    const QString &address() const { return m_address; }
    bool isPostgres() const { return !m_name.isEmpty(); }
    static bool postgresRun() { return !qEnvironmentVariableIsEmpty("MORVATEK_TEST_PG"); }

private:
    // Runs `sql` (a statement PostgreSQL cannot prepare) on the cluster's own database.
    void admin(const QString &sql) const
    {
        ServerConfig config;
        config.databasePath = m_cluster;
        QSqlDatabase db = openThreadDatabase(config);
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }

    QString m_address;
    QString m_cluster;
    QString m_name;
};
