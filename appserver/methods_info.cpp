#include "methods_info.h"

#include "database.h"
#include "info_content.h"
#include "mail_delivery.h"
#include "sql_table.h"

#include <QFile>

namespace {

const QString kNotFound = QStringLiteral("NotFound");

// Pictures cross as hexadecimal text, two digits per byte.
template <class Add>
void eachInfoPicture(QSqlDatabase &db, const char *table, Add add)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT id, title, jump, picture FROM ") % QLatin1String(table)
                                   % QStringLiteral(" ORDER BY sort_order, id"));
    while (q.next()) {
        auto screen = std::make_unique<TAcilisEkran>();
        screen->SiraNo = q.value(0).toInt();
        screen->Baslik = q.value(1).toString();
        screen->Arama = q.value(2).toString();
        screen->Resim = QString::fromLatin1(q.value(3).toByteArray().toHex().toUpper());
        add(std::move(screen));
    }
}

void acilisEkranlarVer2(CallContext &ctx, rpc::AcilisEkranlarVer2 &args)
{
    args.result = std::make_unique<TAcilisEkranlariki>();
    eachInfoPicture(ctx.db, "announcements", [&](auto screen) { args.result->Ekranlar.push_back(std::move(screen)); });
}

void acilisEkranlarVer(CallContext &ctx, rpc::AcilisEkranlarVer &args)
{
    args.result = std::make_unique<TAcilisEkranlar>();
    eachInfoPicture(ctx.db, "announcements", [&](auto screen) { args.result->Items.push_back(std::move(screen)); });
}

std::unique_ptr<MemTable> pictureTable(QSqlDatabase &db, const char *table)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT id AS SIRANO, title AS BASLIK, jump AS ARAMA, picture AS RESIM FROM ")
                                   % QLatin1String(table) % QStringLiteral(" ORDER BY sort_order, id"));
    return tableFromQuery(q, {{QStringLiteral("RESIM"), ColumnType::Blob}});
}

void duyuruVer(CallContext &ctx, rpc::DuyuruVer &args)
{
    args.result = pictureTable(ctx.db, "announcements");
}

void duyuruVer2(CallContext &ctx, rpc::DuyuruVer2 &args)
{
    args.result = pictureTable(ctx.db, "announcements");
}

void acilisEkranlariVerData(CallContext &ctx, rpc::AcilisEkranlariVerData &args)
{
    args.result = pictureTable(ctx.db, "opening_adverts");
}

void kayanYaziGetir(CallContext &ctx, rpc::KayanYaziGetir &args)
{
    args.result = setting(ctx.db, QStringLiteral("marquee"));
}

void bannerResimVer(CallContext &ctx, rpc::BannerResimVer &args)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT data FROM info_pictures WHERE name = 'banner'"));
    args.result = q.next() ? q.value(0).toByteArray() : QByteArray();
    args.size = args.result.size();
}

// 1 with both selling rates when the dealer has set them; otherwise 0 with rates of 1, which leave
// prices as the client had them before the rates arrived.
void kurlariAl(CallContext &ctx, rpc::KurlariAl &args)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT currency, selling FROM exchange_rates"));
    double usd = 0;
    double eur = 0;
    while (q.next())
        (q.value(0).toString() == QLatin1String("USD") ? usd : eur) = q.value(1).toDouble();
    const bool valid = usd > 0 && eur > 0;
    args.usd = valid ? usd : 1.0;
    args.eur = valid ? eur : 1.0;
    args.result = valid ? 1 : 0;
}

void acilisReklamAdet(CallContext &ctx, rpc::AcilisReklamAdet &args)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT COUNT(*) FROM opening_adverts"));
    args.result = q.next() ? q.value(0).toInt() : 0;
}

// `sira` counts from 0 in the list's order.
void acilisREklamVer(CallContext &ctx, rpc::AcilisREklamVer &args)
{
    std::unique_ptr<TAcilisEkran> found;
    int index = 0;
    eachInfoPicture(ctx.db, "opening_adverts", [&](auto screen) {
        if (index++ == args.sira)
            found = std::move(screen);
    });
    if (!found)
        throw RemoteError(QStringLiteral("İstenen reklam bulunamadı."), kNotFound);
    args.result = std::move(found);
}

std::unique_ptr<MemTable> documentList(QSqlDatabase &db)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT id AS SIRANO, description AS ACIKLAMA, file_name AS DOSYAYOL"
                                              " FROM documents ORDER BY id"));
    return tableFromQuery(q, {{QStringLiteral("SIRANO"), ColumnType::Int},
                              {QStringLiteral("ACIKLAMA"), ColumnType::Text},
                              {QStringLiteral("DOSYAYOL"), ColumnType::Text}});
}

void dosyaListesi(CallContext &ctx, rpc::DosyaListesi &args)
{
    args.result = documentList(ctx.db);
}

void dosyaListesi2(CallContext &ctx, rpc::DosyaListesi2 &args)
{
    args.result = documentList(ctx.db);
}

// The document's file, opened, with the name to save it under. A file that no longer has the size it
// was listed with is refused rather than sent short; it is read block by block as the reply goes
// out, so a large document never sits whole in the server's memory.
void streamDocument(CallContext &ctx, qint32 sirano, QString &name, qint64 &size)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT file_name, stored_name, size FROM documents WHERE id = ?"), {sirano});
    if (!q.next())
        throw RemoteError(QStringLiteral("Belge bulunamadı."), kNotFound);
    name = q.value(0).toString();
    auto file = std::make_shared<QFile>(documentsFolder(ctx.config) % QLatin1Char('/') % q.value(1).toString());
    if (!file->open(QIODevice::ReadOnly))
        throw RemoteError(QStringLiteral("Belge okunamadı: ") % file->errorString(), QStringLiteral("FileError"));
    const qint64 listed = q.value(2).toLongLong();
    if (file->size() != listed || listed > kMaxDocumentBytes)
        throw RemoteError(QStringLiteral("Belge dosyası kayıtla uyuşmuyor."), QStringLiteral("FileError"));
    size = listed;
    ctx.streamResultFrom(std::move(file), listed);
}

void belgeIndir(CallContext &ctx, rpc::BelgeIndir &args)
{
    streamDocument(ctx, args.sirano, args.adi, args.size);
}

void belgeIndir2(CallContext &ctx, rpc::BelgeIndir2 &args)
{
    streamDocument(ctx, args.sirano, args.adi, args.size);
}

// A message to the dealer. It goes to the outbox, addressed by the server alone (to the dealer's
// own address), so no caller can relay mail elsewhere. The sender is the logged-in user, whatever
// the request names; the password field is never stored or sent.
void mailGonserCariNormal(CallContext &ctx, rpc::MailGonserCariNormal &args)
{
    const Caller &caller = ctx.caller();
    if (args.baslik.trimmed().isEmpty() || args.konu.trimmed().isEmpty())
        throw RemoteError(QStringLiteral("Konu ve mail metni boş olamaz."), QStringLiteral("InvalidParameter"));
    QStringList lines{QStringLiteral("Kullanıcı: ") % caller.loginName};
    lines << companyLines(args) << QStringLiteral("E-posta: ") % args.mail
          << QStringLiteral("Kargo Ambarı: ") % args.kargoambar << QString() << args.konu;
    args.result = qint32(queueDealerMail(ctx.db, caller.userId,
                                         caller.customerId ? QVariant(caller.customerId) : QVariant(),
                                         caller.computerId, args.baslik, lines.join(QStringLiteral("\r\n"))));
}

} // namespace

void registerInfoMethods(MethodRegistry &registry)
{
    registry.add(acilisEkranlarVer2);
    registry.add(acilisEkranlarVer);
    registry.add(duyuruVer);
    registry.add(duyuruVer2);
    registry.add(acilisEkranlariVerData);
    registry.add(kayanYaziGetir);
    registry.add(bannerResimVer);
    registry.add(kurlariAl);
    registry.add(acilisReklamAdet);
    registry.add(acilisREklamVer);
    registry.add(dosyaListesi);
    registry.add(dosyaListesi2);
    registry.add(belgeIndir);
    registry.add(belgeIndir2);
    registry.add(mailGonserCariNormal);
}
