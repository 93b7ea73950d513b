#pragma once
#include "database.h"
#include "demo_seed.h"
#include "test_database.h"

#include <QTemporaryDir>

// A fresh, migrated database (SQLite in its own temporary folder, or PostgreSQL: test_database.h).
class TempDatabase {
public:
    explicit TempDatabase(const QString &name = QStringLiteral("test.sqlite")) : store(dir.filePath(name))
    {
        config.databasePath = store.address();
        db = openThreadDatabase(config);
        migrate(db);
    }
    ~TempDatabase()
    {
        // The thread's connection keeps the file open; close it before the folder goes.
        db.close();
    }
    TempDatabase(const TempDatabase &) = delete;
    TempDatabase &operator=(const TempDatabase &) = delete;

    QTemporaryDir dir;
    TestStorage store;
    ServerConfig config;
    QSqlDatabase db;
};

// A small demo data set: enough for every behaviour, quick to make.
inline DemoOptions smallDemo()
{
    DemoOptions o;
    o.stockItems = 60;
    o.pictureItems = 3;
    return o;
}
