/*
 * Serves two account methods: looking up a workstation's customer card and recording a request for
 * a new account or password. customerCard runs one joined query and copies its single row into a
 * TMobilCariBilgisi. mobilCariBilgisiGetir hands that card only to a logged-in caller asking about
 * their own computer id. mailGonserCari hashes the password, then inserts the request, reads back
 * its id and calls queueDealerMail, all within one inTransaction call.
 */
#include "methods_account.h"

#include "credentials.h"
#include "database.h"
#include "mail_delivery.h"
#include "server/json_form.h"
#include "server/transfer_objects.h"

namespace {

// The customer card of the user bound to a computer identity; null when the workstation is unknown.
// The password is never part of it.
std::unique_ptr<TMobilCariBilgisi> customerCard(QSqlDatabase &db, const QString &computerId)
{
    // The SELECT order is the order the next() reads below consume, so adding or moving a column
    // means moving its read to the same position.
    QSqlQuery q = runQuery(
        db,
        QStringLiteral("SELECT c.city, c.fax1, s.mail, s.name, c.name, c.mail, c.tax_office, c.contact,"
                       " c.sub_group, c.phone2, c.gsm, c.phone1, c.address2, c.debit, c.credit, c.address1,"
                       " c.country, c.main_group, c.id, c.tax_number, u.mail, c.special_code, u.login_name,"
                       " s.phone, c.code, c.fax2, c.district"
                       " FROM " MORVATEK_WORKSTATION_ACCOUNT_JOIN " WHERE w.computer_id = ?"),
        {computerId});
    // No row means no workstation with this computer id is found through the join, and the caller
    // gets a null card.
    if (!q.next())
        return nullptr;
    int i = 0;
    // Each call reads column i and then advances it, so successive calls walk the SELECT list from
    // left to right.
    const auto next = [&] { return q.value(i++); };
    auto card = std::make_unique<TMobilCariBilgisi>();
    card->BILGISAYARID = computerId;
    card->SEHIR = next().toString();
    card->FAX1 = next().toString();
    card->SATICIMAIL = next().toString();
    card->SATICIADI = next().toString();
    card->CARIADI = next().toString();
    card->EMAIL = next().toString();
    card->VERGIDAIRESI = next().toString();
    card->YETKILI = next().toString();
    card->AltGrup = next().toString();
    card->TEL2 = next().toString();
    card->GSM = next().toString();
    card->TEL1 = next().toString();
    card->ADRES2 = next().toString();
    card->TLBORC = next().toDouble();
    card->TLALACAK = next().toDouble();
    // The balance is derived rather than read: a debit of 1500.0 and a credit of 400.0 give
    // 1100.0.
    card->TLBAKIYE = card->TLBORC - card->TLALACAK;
    card->ADRES1 = next().toString();
    card->ULKE = next().toString();
    card->AnaGrup = next().toString();
    card->CARINO = next().toInt();
    card->VERGINO = next().toString();
    card->MAIL = next().toString();
    card->OzelKod = next().toString();
    card->KULLANICIADI = next().toString();
    card->SATICITELEFON = next().toString();
    card->CARIKOD = next().toString();
    card->FAX2 = next().toString();
    card->ILCE = next().toString();
    return card;
}

// Only the lookup by identity (sirano 0) is offered, and only a logged-in user gets the card of
// their own workstation; anyone else gets no card.
void mobilCariBilgisiGetir(CallContext &ctx, rpc::MobilCariBilgisiGetir &args)
{
    // Any nonzero sirano is refused before the database is touched.
    if (args.sirano != 0)
        throw RemoteError(QStringLiteral("Cari bilgisi yalnızca bilgisayar kimliğiyle (sirano 0) sorgulanabilir."),
                          QStringLiteral("NotSupported"));
    // Callers who are not logged in, or who ask about another computer id, get a null result
    // rather than an error, so they cannot tell an unknown workstation from someone else's.
    if (ctx.loggedIn() && args._idsi == ctx.caller().computerId)
        args.result = customerCard(ctx.db, args._idsi);
}

// A request for a new account or password; the desired password is kept only as a hash. The dealer
// hears of it by mail, which names the request but never carries the password.
void mailGonserCari(CallContext &ctx, rpc::MailGonserCari &args)
{
    // Only the salt, hash and iteration count are stored; the plain password never reaches the SQL
    // or the mail.
    const PasswordHash password = hashPassword(args.sifre);
    inTransaction(ctx.db, [&] {
        QSqlQuery q = runQuery(ctx.db,
                               QStringLiteral("INSERT INTO account_requests (computer_id, title, company, address1,"
                                              " address2, district, city, phone, fax, tax_office, tax_number, contact,"
                                              " login_name, password_salt, password_hash, password_iterations, mail,"
                                              " cargo_depot) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                              " RETURNING id"),
                               {args.idsi, args.baslik, args.firmaadi, args.adres1, args.adres2, args.ilce, args.sehir,
                                args.telefon, args.fax, args.vd, args.vn, args.yetkili, args.kullaniciadi, password.salt,
                                password.hash, password.iterations, args.mail, args.kargoambar});
        // If the RETURNING row is missing, this raises a DatabaseError, which dispatch logs and
        // replaces with a generic message for the client.
        if (!q.next())
            throw RemoteError(QStringLiteral("İstek kaydedilemedi."), QStringLiteral("DatabaseError"));
        args.result = q.value(0).toInt();
        q.finish();
        QStringList lines = {QStringLiteral("İstek No: ") % QString::number(args.result),
                             QStringLiteral("Bilgisayar ID: ") % args.idsi};
        lines << companyLines(args) << QStringLiteral("Kullanıcı Adı: ") % args.kullaniciadi
              << QStringLiteral("E-posta: ") % args.mail << QStringLiteral("Kargo Ambarı: ") % args.kargoambar;
        // The request number leads the CRLF-joined body, so the dealer's staff can match the mail
        // to its account_requests row.
        queueDealerMail(ctx.db, {}, {}, args.idsi, args.baslik, lines.join(QStringLiteral("\r\n")));
    });
}

} // namespace

// A second add for the same method would replace the first handler.
void registerAccountMethods(MethodRegistry &registry)
{
    registry.add(mobilCariBilgisiGetir);
    registry.add(mailGonserCari);
}
