#pragma once
#include "database.h"
#include "demo_seed.h"

#include <QTemporaryDir>

// A fresh, migrated SQLite database in its own temporary folder (the key file lands beside it).
class TempDatabase {
public:
    explicit TempDatabase(const QString &name = QStringLiteral("test.sqlite"))
    {
        config.databasePath = dir.filePath(name);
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
