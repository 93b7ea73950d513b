#pragma once
// The back-office command line: `morvatek-server [--db FILE] admin <verb> [arguments]`. The dealer's
// staff (and the demo and the tests) change what the server serves through it. Each area registers
// its verbs in its own file; runAdmin() finds and runs one.
#include <QSqlDatabase>
#include <QStringList>
#include <QTextStream>

#include <functional>

struct ServerConfig;

struct AdminVerb {
    const char *name;
    const char *usage;   // one line: arguments and what the verb does
    // Returns the process exit code; reports problems on `out`. Throws RemoteError on database faults.
    std::function<int(QSqlDatabase &db, const ServerConfig &config, const QStringList &args, QTextStream &out)> run;
};

// Called once per area before runAdmin (admin_all.cpp).
void registerAdminVerb(AdminVerb verb);
void registerAllAdminVerbs();

// `args` starts with the verb. Unknown verbs and "help" print every verb's usage.
int runAdmin(QSqlDatabase &db, const ServerConfig &config, const QStringList &args, QTextStream &out);
