#include "methods_core.h"

#include "database.h"
#include "sessions.h"

#include <QTextBoundaryFinder>

namespace {

QVariant nullWhenZero(qint32 value)
{
    return value ? QVariant(value) : QVariant(QMetaType::fromType<qint32>());
}

// The login record the server keeps for a computer identity, without the password; Varmi false
// when it knows none.
TSonucBilgisi loginRecord(QSqlDatabase &db, const QString &computerId)
{
    TSonucBilgisi r;
    r.BILGISAYARID = computerId;
    // An unknown workstation still gets the current version: with the default 1 the client would
    // offer a program update before it reaches the new-user request.
    r.Version = setting(db, QStringLiteral("client_version"), QStringLiteral("6")).toInt();
    QSqlQuery q = runQuery(
        db,
        QStringLiteral("SELECT u.id, u.login_name, u.mail, u.active, u.user_type,"
                       " u.expected_version, c.id, c.code, c.name, s.id, s.name, s.mail, s.phone"
                       " FROM " MORVATEK_WORKSTATION_ACCOUNT_JOIN " WHERE w.computer_id = ?"),
        {computerId});
    if (!q.next())
        return r;
    r.Varmi = true;
    r.Sirano = q.value(0).toInt();
    r.ADI = q.value(1).toString();
    r.Kullanicimail = q.value(2).toString();
    r.AKTIF = q.value(3).toInt();
    r.MusteriTipi = q.value(4).toInt();
    if (!q.value(5).isNull())
        r.Version = q.value(5).toInt();
    r.CARINO = q.value(6).toInt();
    r.carikod = q.value(7).toString();
    r.CariAdi = q.value(8).toString();
    r.SaticiNo = q.value(9).toInt();
    r.SaticiAdi = q.value(10).toString();
    r.SaticiMail = q.value(11).toString();
    r.SaticiTelefon = q.value(12).toString();
    return r;
}

// The client compares the typed name and password with the record, so the record carries them
// only to the connection whose hello proved them for this workstation: the password it typed,
// never a stored one. A session's connection gets the account without a password; anyone else
// learns only whether the workstation is known and which program version it needs.
void buyukGetir(CallContext &ctx, rpc::BuyukGetir &args)
{
    using Outcome = HelloLogin::Outcome;
    const HelloLogin &login = ctx.login();
    TSonucBilgisi full = loginRecord(ctx.db, args.idsi);
    auto r = std::make_unique<TSonucBilgisi>();
    const bool own = !args.idsi.isEmpty() && args.idsi == login.computerId;
    if (own && ctx.loggedIn()) {
        r->Kopyala(full);
        r->SIFRE = login.outcome == Outcome::Password ? login.password : QString();
    } else if (own && login.outcome == Outcome::Inactive) {
        // The Part's flow: a right password of an inactive account is told apart by AKTIF alone.
        r->Varmi = full.Varmi;
        r->ADI = full.ADI;
        r->SIFRE = login.password;
        r->AKTIF = full.AKTIF;
    } else {
        r->Varmi = full.Varmi;
    }
    r->BILGISAYARID = full.BILGISAYARID;
    r->Version = full.Version;
    args.result = std::move(r);
}

// Who logs out is the connection's proven user; the record adds only what the workstation reported
// about itself (names and addresses) for the audit trail.
void cikisGonder(CallContext &ctx, rpc::CikisGonder &args)
{
    if (!args.bilgi)
        throw RemoteError(QStringLiteral("Çıkış için giriş kaydı gönderilmedi."), QStringLiteral("InvalidParameter"));
    const Caller &who = ctx.caller();
    const TSonucBilgisi &r = *args.bilgi;
    runQuery(ctx.db,
             QStringLiteral("INSERT INTO session_events (event, user_id, user_name, customer_id, computer_id,"
                            " computer_name, os_user, local_ip, public_ip) VALUES ('logout', ?, ?, ?, ?, ?, ?, ?, ?)"),
             {who.userId, who.loginName, nullWhenZero(who.customerId), who.computerId, r.BilgiSayarAdi,
              r.BilgisayarKullanici, r.Icip, r.Disip});
    endSession(ctx.db, ctx.login().sessionHash);
}

} // namespace

QString reverseByCharacters(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QString reversed;
    reversed.reserve(text.size());
    qsizetype end = text.size();
    finder.toEnd();
    while (finder.toPreviousBoundary() >= 0) {
        const qsizetype start = finder.position();
        reversed += QStringView(text).sliced(start, end - start);
        end = start;
    }
    return reversed;
}

void registerCoreMethods(MethodRegistry &registry)
{
    registry.addImmediate([](CallContext &, rpc::EchoString &args) { args.result = args.Value; });
    registry.addImmediate([](CallContext &, rpc::ReverseString &args) { args.result = reverseByCharacters(args.Value); });
    registry.add(buyukGetir);
    registry.add(cikisGonder);
}
