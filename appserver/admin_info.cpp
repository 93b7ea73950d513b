/*
 * Registers the admin verbs for announcements, adverts, the banner, the marquee, exchange rates,
 * documents and the mail outbox. Each verb is a lambda that most often checks its argument count
 * first, returning 2 on a wrong count. It then reads any file it names through readFile and hands
 * the content to the storing calls from info_content.h and database.h. Pictures are checked by
 * their leading bytes before they are stored. Rates are parsed with either a comma or a dot as
 * decimal separator and must be above zero.
 */
#include "admin_info.h"

#include "admin.h"
#include "database.h"
#include "info_content.h"

#include <QFile>

namespace {

// The whole file, or nullopt with the reason printed.
std::optional<QByteArray> readFile(const QString &path, QTextStream &out)
{
    QFile file(path);
    // On failure the reason goes to out and the caller returns 1; a file that opens is read whole
    // into memory.
    if (!file.open(QIODevice::ReadOnly)) {
        out << "error: cannot read " << path << ": " << file.errorString() << '\n';
        return std::nullopt;
    }
    return file.readAll();
}

// The common picture formats by their first bytes: the production server links no image library,
// and the client decodes the picture itself anyway.
bool isPicture(const QByteArray &data, const char *format = nullptr)
{
    // Only the two exact six-byte headers count as GIF; with format "gif" nothing else passes, and
    // any other format string falls through to the full list.
    const bool gif = data.startsWith("GIF87a") || data.startsWith("GIF89a");
    if (format && qstrcmp(format, "gif") == 0)
        return gif;
    // Matching is by prefix only. The RIFF case also checks the four bytes at offset 8, and mid
    // yields a shorter array for a short file, so that comparison simply fails.
    return gif || data.startsWith(QByteArray::fromHex("89504e470d0a1a0a")) || data.startsWith(QByteArray::fromHex("ffd8ff"))
        || data.startsWith("BM") || (data.startsWith("RIFF") && data.mid(8, 4) == "WEBP");
}

int addPicture(InfoPictureList list, QSqlDatabase &db, const QStringList &args, QTextStream &out)
{
    // File, title and an optional jump; args.value(2) yields a default-constructed QString when
    // the jump is left out.
    if (args.size() < 2 || args.size() > 3)
        return 2;
    const std::optional<QByteArray> picture = readFile(args.at(0), out);
    if (!picture)
        return 1;
    if (!isPicture(*picture)) {
        out << "error: " << args.at(0) << " is not a picture\n";
        return 1;
    }
    const qint64 id = addInfoPicture(db, list, args.at(1), args.value(2), *picture);
    out << "added " << id << '\n';
    return 0;
}

bool parseRate(const QString &text, double &value)
{
    bool ok = false;
    // The comma becomes a dot on a copy, since text is const, so "34,25" and "34.25" both give
    // 34.25. Thousands separators are not handled: "1.234,5" becomes "1.234.5", which does not
    // parse.
    value = QString(text).replace(u',', u'.').toDouble(&ok);
    // Zero and negative rates are refused even when the text parses.
    return ok && value > 0;
}

} // namespace

// Each call appends every verb again; runAdmin then runs the first copy of a name.
void registerInfoAdminVerbs()
{
    registerAdminVerb({"announce", "PICTURE TITLE [JUMP]: add an announcement (JUMP: #KAMPANYA#, #YENİ# or a search text)",
                       [](QSqlDatabase &db, const ServerConfig &, const QStringList &args, QTextStream &out) {
                           return addPicture(InfoPictureList::Announcements, db, args, out);
                       }});
    registerAdminVerb({"advert", "PICTURE TITLE [JUMP]: add an opening advert (a JPEG picture)",
                       [](QSqlDatabase &db, const ServerConfig &, const QStringList &args, QTextStream &out) {
                           return addPicture(InfoPictureList::OpeningAdverts, db, args, out);
                       }});
    registerAdminVerb({"banner", "GIF: set the banner (458 x 116, may be animated)",
                       [](QSqlDatabase &db, const ServerConfig &, const QStringList &args, QTextStream &out) {
                           // Only a GIF header passes here, and setBannerPicture stores it without
                           // printing anything.
                           if (args.size() != 1)
                               return 2;
                           const std::optional<QByteArray> gif = readFile(args.at(0), out);
                           if (!gif)
                               return 1;
                           if (!isPicture(*gif, "gif")) {
                               out << "error: " << args.at(0) << " is not a GIF picture\n";
                               return 1;
                           }
                           setBannerPicture(db, *gif);
                           return 0;
                       }});
    registerAdminVerb({"marquee", "TEXT: set the scrolling text (simple HTML allowed; empty clears it)",
                       [](QSqlDatabase &db, const ServerConfig &, const QStringList &args, QTextStream &) {
                           // One argument, so a text with spaces must reach the program as a
                           // single shell word; an empty argument still counts as one and reaches
                           // setMarqueeText.
                           if (args.size() != 1)
                               return 2;
                           setMarqueeText(db, args.at(0));
                           return 0;
                       }});
    registerAdminVerb({"rates", "USD EUR: set the selling rates by hand",
                       [](QSqlDatabase &db, const ServerConfig &, const QStringList &args, QTextStream &out) {
                           ExchangeRates rates;
                           // The || stops at the first failing check, and on any refusal nothing
                           // is stored and the exit code is 2.
                           if (args.size() != 2 || !parseRate(args.at(0), rates.usd) || !parseRate(args.at(1), rates.eur)) {
                               out << "error: two positive rates expected\n";
                               return 2;
                           }
                           // The source stored with the rates is the literal "admin", where
                           // rates-import stores the XML file's path.
                           storeExchangeRates(db, rates, QStringLiteral("admin"));
                           return 0;
                       }});
    registerAdminVerb({"rates-import", "XMLFILE: take the USD and EUR selling rates from the central bank's daily XML",
                       [](QSqlDatabase &db, const ServerConfig &, const QStringList &args, QTextStream &out) {
                           if (args.size() != 1)
                               return 2;
                           const std::optional<QByteArray> xml = readFile(args.at(0), out);
                           if (!xml)
                               return 1;
                           const std::optional<ExchangeRates> rates = parseCentralBankRates(*xml);
                           // A parser result of nullopt exits 1 and stores nothing.
                           if (!rates) {
                               out << "error: no USD and EUR selling rates in " << args.at(0) << '\n';
                               return 1;
                           }
                           storeExchangeRates(db, *rates, args.at(0));
                           out << "USD " << rates->usd << " EUR " << rates->eur << '\n';
                           return 0;
                       }});
    registerAdminVerb({"add-document", "FILE DESCRIPTION [NAME]: offer a document for download (saved as NAME)",
                       [](QSqlDatabase &db, const ServerConfig &config, const QStringList &args, QTextStream &out) {
                           if (args.size() < 2 || args.size() > 3)
                               return 2;
                           // The only verb here that passes config on; NAME defaults to a
                           // default-constructed QString through args.value(2).
                           out << "added " << addDocument(db, config, args.at(0), args.at(1), args.value(2)) << '\n';
                           return 0;
                       }});
    registerAdminVerb({"outbox", ": list the mails to the dealer that are waiting to be sent",
                       [](QSqlDatabase &db, const ServerConfig &, const QStringList &, QTextStream &out) {
                           // Lists only mails whose sent_at is NULL, lowest id first, one
                           // tab-separated line each: id, creation time, computer, subject,
                           // attempts and last error. Any arguments are ignored.
                           QSqlQuery q = runQuery(db, QStringLiteral("SELECT id, created_at, computer_id, subject, attempts,"
                                                                     " last_error FROM mail_outbox WHERE sent_at IS NULL ORDER BY id"));
                           while (q.next())
                               out << q.value(0).toLongLong() << '\t' << q.value(1).toString() << '\t'
                                   << q.value(2).toString() << '\t' << q.value(3).toString() << '\t'
                                   << q.value(4).toInt() << '\t' << q.value(5).toString() << '\n';
                           return 0;
                       }});
}
