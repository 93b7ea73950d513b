/*
 * Stores the informational content the server hands out: pictures for announcement and
 * opening-advert lists, the marquee text, the banner, exchange rates and uploaded documents.
 * Exchange rates can be parsed from a central bank XML feed with parseCentralBankRates and then
 * saved with storeExchangeRates. Documents are copied under a random name into a folder derived
 * from the configuration, and a row in documents records the name the dealer gave. Failures throw
 * RemoteError, with FileError for file problems.
 */
#include "info_content.h"

#include "database.h"
#include "server/remote_error.h"
#include "sql_dialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QXmlStreamReader>

namespace {

const QString kFileError = QStringLiteral("FileError");

const char *tableOf(InfoPictureList list)
{
    // Any value other than Announcements maps to opening_adverts.
    return list == InfoPictureList::Announcements ? "announcements" : "opening_adverts";
}

} // namespace

qint64 addInfoPicture(QSqlDatabase &db, InfoPictureList list, const QString &title, const QString &jump,
                      const QByteArray &picture)
{
    // The table name is spliced into the SQL, as a placeholder cannot stand for a table. It comes
    // only from the two fixed names of tableOf.
    const QString table = QLatin1String(tableOf(list));
    // A new picture goes to the end of its list: its sort_order is one above the highest, or 1 in
    // an empty table. An empty picture is bound as a null QByteArray.
    QSqlQuery q = runQuery(db,
                           QStringLiteral("INSERT INTO ") % table
                               % QStringLiteral(" (sort_order, title, jump, picture) VALUES ("
                                                "(SELECT COALESCE(MAX(sort_order), 0) + 1 FROM ")
                               % table % QStringLiteral("), ?, ?, ?) RETURNING id"),
                           {title, jump, picture.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(picture)});
    // Returns 0 when the insert yields no row.
    return q.next() ? q.value(0).toLongLong() : 0;
}

void setMarqueeText(QSqlDatabase &db, const QString &text)
{
    setSetting(db, QStringLiteral("marquee"), text);
}

void setBannerPicture(QSqlDatabase &db, const QByteArray &gif)
{
    // Only one banner row exists; a second call replaces its data.
    runQuery(db, QStringLiteral("INSERT INTO info_pictures (name, data) VALUES ('banner', ?)"
                                " ON CONFLICT (name) DO UPDATE SET data = excluded.data"),
             {gif});
}

void storeExchangeRates(QSqlDatabase &db, const ExchangeRates &rates, const QString &source)
{
    // !(x > 0) rejects NaN as well as zero and negatives.
    if (!(rates.usd > 0) || !(rates.eur > 0))
        throw RemoteError(QStringLiteral("Kurlar sıfırdan büyük olmalı."), QStringLiteral("InvalidParameter"));
    // Rates without a valid date are stamped with today's local date.
    const QString date = rates.date.isValid() ? rates.date.toString(Qt::ISODate) : QDate::currentDate().toString(Qt::ISODate);
    // One statement: both rates change together, inside a caller's transaction or on their own.
    runQuery(db,
             QStringLiteral("INSERT INTO exchange_rates (currency, selling, rate_date, source)"
                            " VALUES ('USD', ?, ?, ?), ('EUR', ?, ?, ?) ON CONFLICT (currency) DO UPDATE SET"
                            " selling = excluded.selling, rate_date = excluded.rate_date, source = excluded.source"),
             {rates.usd, date, source, rates.eur, date, source});
}

std::optional<ExchangeRates> parseCentralBankRates(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    ExchangeRates rates;
    QString currency;
    double unit = 1;
    double selling = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            if (name == QLatin1String("Tarih_Date")) {
                // The date is read from the Tarih attribute in day.month.year form. A missing or
                // malformed one leaves an invalid date, which storeExchangeRates replaces with
                // today.
                rates.date = QDate::fromString(reader.attributes().value(QLatin1String("Tarih")).toString(), QStringLiteral("dd.MM.yyyy"));
            } else if (name == QLatin1String("Currency")) {
                // The code comes from CurrencyCode, else from Kod. Unit and selling are reset for
                // each currency so that values never carry over.
                currency = reader.attributes().value(QLatin1String("CurrencyCode")).toString();
                if (currency.isEmpty())
                    currency = reader.attributes().value(QLatin1String("Kod")).toString();
                unit = 1;
                selling = 0;
            } else if (name == QLatin1String("Unit")) {
                unit = reader.readElementText().trimmed().toDouble();
            } else if (name == QLatin1String("ForexSelling")) {
                selling = reader.readElementText().trimmed().toDouble();
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("Currency")) {
            // At the currency's end, the selling price is divided by the unit: 150 per 100 units
            // gives 1.5. A missing or unreadable unit gives a rate of 0, and other currencies are
            // ignored.
            const double rate = unit > 0 ? selling / unit : 0;
            if (currency == QLatin1String("USD"))
                rates.usd = rate;
            else if (currency == QLatin1String("EUR"))
                rates.eur = rate;
        }
    }
    // The XML must be well formed and both USD and EUR positive, or nothing is returned.
    if (reader.hasError() || !(rates.usd > 0) || !(rates.eur > 0))
        return std::nullopt;
    return rates;
}

QString documentsFolder(const ServerConfig &config)
{
    // A configured folder wins. For a PostgreSQL address the folder is named after the database,
    // in the current directory.
    if (!config.documentsFolder.isEmpty())
        return config.documentsFolder;
    DatabaseAddress address;
    QString error;
    if (parseDatabaseAddress(config.databasePath, &address, &error) && address.backend == Backend::PostgreSQL)
        return QDir::current().absoluteFilePath(address.name % QStringLiteral("-belgeler"));
    // Otherwise the folder sits beside the database file: /srv/shop.sqlite gives
    // /srv/shop-belgeler.
    const QFileInfo database(config.databasePath);
    return database.absolutePath() % QLatin1Char('/') % database.completeBaseName() % QStringLiteral("-belgeler");
}

qint64 addDocument(QSqlDatabase &db, const ServerConfig &config, const QString &sourceFile,
                   const QString &description, const QString &fileName)
{
    const QFileInfo source(sourceFile);
    // The source must be a readable file within kMaxDocumentBytes, checked before any folder or
    // file is created.
    if (!source.isFile() || !source.isReadable())
        throw RemoteError(QStringLiteral("Belge okunamıyor: ") % sourceFile, kFileError);
    if (source.size() > kMaxDocumentBytes)
        throw RemoteError(QStringLiteral("Belge çok büyük: ") % sourceFile, kFileError);
    const QString folder = documentsFolder(config);
    if (!QDir().mkpath(folder))
        throw RemoteError(QStringLiteral("Belge klasörü oluşturulamadı: ") % folder, kFileError);
    // Stored under a name of our own: what the dealer called the file never chooses a path here.
    const QString stored = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString target = folder % QLatin1Char('/') % stored;
    // QFile::copy fails rather than overwrite an existing target.
    if (!QFile::copy(sourceFile, target))
        throw RemoteError(QStringLiteral("Belge kopyalanamadı: ") % sourceFile, kFileError);
    try {
        // The recorded name defaults to the source's own file name, and the size is read from the
        // copy.
        QSqlQuery q = runQuery(db,
                               QStringLiteral("INSERT INTO documents (description, file_name, stored_name, size)"
                                              " VALUES (?, ?, ?, ?) RETURNING id"),
                               {description, fileName.isEmpty() ? source.fileName() : fileName, stored,
                                QFileInfo(target).size()});
        return q.next() ? q.value(0).toLongLong() : 0;
    } catch (...) {
        // If the insert throws, the copied file is removed before rethrowing, so a failed insert
        // leaves no file behind.
        QFile::remove(target);
        throw;
    }
}
