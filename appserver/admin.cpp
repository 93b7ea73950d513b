/*
 * Keeps the admin verbs in a function-local static list that registerAdminVerb appends to.
 * runAdmin compares the first argument with each name in registration order, so with two verbs of
 * one name the first registered runs, and passes it the remaining arguments.
 */
#include "admin.h"

#include "server/remote_error.h"

#include <vector>

namespace {

std::vector<AdminVerb> &verbs()
{
    static std::vector<AdminVerb> all;
    return all;
}

void printUsage(QTextStream &out)
{
    out << "usage: morvatek-server [--db FILE] admin <verb> [arguments]\n";
    for (const AdminVerb &v : verbs())
        out << "  " << v.name << ' ' << v.usage << '\n';
}

} // namespace

void registerAdminVerb(AdminVerb verb)
{
    verbs().push_back(std::move(verb));
}

int runAdmin(QSqlDatabase &db, const ServerConfig &config, const QStringList &args, QTextStream &out)
{
    if (!args.isEmpty()) {
        for (const AdminVerb &v : verbs()) {
            if (args.first() == QLatin1String(v.name)) {
                try {
                    return v.run(db, config, args.mid(1), out);
                } catch (const RemoteError &e) {
                    // A RemoteError from a verb prints as one error line and exits 1; other
                    // exceptions pass on to the caller.
                    out << "error: " << e.message() << '\n';
                    return 1;
                }
            }
        }
    }
    printUsage(out);
    // No arguments or "help" exits 0 after the usage; an unknown verb such as "admin frob" exits
    // 2.
    return args.isEmpty() || args.first() == QLatin1String("help") ? 0 : 2;
}
