/*
 * Chooses the database file a search benchmark seeds or reuses. With a keep path set, a file whose
 * seed marker matches the requested options is returned as it stands. Any other file is deleted
 * with its side files, so seeding starts over.
 */
#include "kept_catalogue.h"

#include "database.h"
#include "server/remote_error.h"

#include <cstdio>

#include <QFile>

QString benchCataloguePath(const QString &fresh, const DemoOptions &options)
{
    const QString kept = qEnvironmentVariable("MORVATEK_BENCH_KEEP");
    if (kept.isEmpty())
        return fresh;
    if (QFile::exists(kept)) {
        QString marker;
        {
            ServerConfig config;
            config.databasePath = kept;
            QSqlDatabase db = openThreadDatabase(config);
            try {
                marker = demoSeedMarker(db);
            } catch (const RemoteError &) {
                // not a database of ours: seeded afresh
            }
            db.close();
        }
        if (marker == demoSeedMarker(options)) {
            std::printf("reusing the catalogue kept in %s (%s)\n", qPrintable(kept), qPrintable(marker));
            return kept;
        }
        std::printf("%s holds \"%s\", not \"%s\": seeding it afresh\n", qPrintable(kept), qPrintable(marker),
                    qPrintable(demoSeedMarker(options)));
        // The -wal and -shm side files are removed with the database, so none of the old file's
        // state is left beside the fresh one.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(kept + QLatin1String(suffix));
    }
    return kept;
}

DemoOptions benchCatalogueOptions()
{
    DemoOptions options;
    options.stockItems = qEnvironmentVariableIntValue("MORVATEK_BENCH_ITEMS");
    // An unset, non-numeric or non-positive value reads as 0 or less and falls back to one million
    // items.
    if (options.stockItems <= 0)
        options.stockItems = 1000000;
    options.pictureItems = 0;   // the same catalogue on both back ends
    options.bindThisWorkstation = false;
    return options;
}
