#pragma once
// What the dealer shows every user and offers for download: announcements, opening adverts, the
// scrolling text, the banner, the exchange rates and the documents. The admin verbs, the demo seed
// and the tests fill it through these functions; the methods read it.
#include "server_config.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

enum class InfoPictureList { Announcements, OpeningAdverts };

// Appends an announcement or an opening advert at the end of its list; returns its id.
qint64 addInfoPicture(QSqlDatabase &db, InfoPictureList list, const QString &title, const QString &jump,
                      const QByteArray &picture);
void setMarqueeText(QSqlDatabase &db, const QString &text);
void setBannerPicture(QSqlDatabase &db, const QByteArray &gif);

struct ExchangeRates {
    double usd = 0;
    double eur = 0;
    QDate date;
};
void storeExchangeRates(QSqlDatabase &db, const ExchangeRates &rates, const QString &source);

// The USD and EUR selling rates (ForexSelling divided by Unit) of the central bank's daily XML;
// nullopt when the document is not of that form or lacks either rate.
std::optional<ExchangeRates> parseCentralBankRates(const QByteArray &xml);

// Where the documents' files lie: a folder beside the database, named after it.
QString documentsFolder(const ServerConfig &config);

// Copies `sourceFile` into the documents folder and lists it under `description`; the client saves
// it as `fileName` (the source's own name when empty). Returns the document's SIRANO. Throws
// RemoteError when the file cannot be read or copied.
qint64 addDocument(QSqlDatabase &db, const ServerConfig &config, const QString &sourceFile,
                   const QString &description, const QString &fileName = {});

// Documents larger than this are refused: a download travels as one reply frame, which clients take
// up to 512 MiB; the rest of the frame's room is for the reply's other slots.
inline constexpr qint64 kMaxDocumentBytes = qint64(512) * 1024 * 1024 - 64 * 1024;
