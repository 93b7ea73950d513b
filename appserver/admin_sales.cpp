/*
 * Registers bind-workstation, which maps a computer identity to a user in the workstations table.
 * It resolves the login name to a user id, then inserts the pair or, when the computer is already
 * bound, replaces its user. Each computer therefore maps to at most one user.
 */
#include "admin.h"
#include "database.h"
#include "login/workstation.h"

// bind-workstation: which user a computer identity logs in as (the demo lets this machine log in as
// a salesperson this way).
void registerSalesAdminVerbs()
{
    registerAdminVerb({"bind-workstation", "USER [COMPUTER-ID]: log in as USER from COMPUTER-ID (default: this machine)",
                       [](QSqlDatabase &db, const ServerConfig &, const QStringList &args, QTextStream &out) {
                           if (args.isEmpty() || args.size() > 2) {
                               out << "usage: bind-workstation USER [COMPUTER-ID]\n";
                               return 2;
                           }
                           // Without a second argument the identity comes from BilgisayarIdAl; a
                           // blank or whitespace-only result, or such an argument, is refused with
                           // exit code 1.
                           const QString computer = args.size() == 2 ? args.at(1) : BilgisayarIdAl();
                           if (computer.trimmed().isEmpty()) {
                               out << "error: this machine has no computer identity\n";
                               return 1;
                           }
                           QSqlQuery user = runQuery(db, QStringLiteral("SELECT id FROM users WHERE login_name = ?"),
                                                     {args.first()});
                           if (!user.next()) {
                               out << "error: no user " << args.first() << '\n';
                               return 1;
                           }
                           // The upsert keeps one row per computer_id: binding one computer to
                           // user A and then to user B leaves only B.
                           runQuery(db,
                                    QStringLiteral("INSERT INTO workstations (computer_id, user_id) VALUES (?, ?)"
                                                   " ON CONFLICT (computer_id) DO UPDATE SET user_id = excluded.user_id"),
                                    {computer, user.value(0)});
                           out << computer << " -> " << args.first() << '\n';
                           return 0;
                       }});
}
