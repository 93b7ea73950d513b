/*
 * Registers the command-line admin verbs that drive the back-office operations on orders and
 * accounts. Each verb checks its argument count and parses its numbers itself. On any mismatch it
 * prints a usage line and returns 2. Otherwise it runs one backoffice call through
 * inOneTransaction. Exceptions thrown by those calls are not caught here.
 */
#include "history_admin.h"

#include "admin.h"
#include "database.h"
#include "history_backoffice.h"

#include <optional>

namespace {

// Whole arguments only; a verb prints its usage line and fails on anything else.
std::optional<qint64> number(const QString &text)
{
    // Anything toLongLong rejects, such as a fraction or trailing text, yields nullopt.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> amount(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

int usage(QTextStream &out, const char *line)
{
    // The 2 becomes the verb's result, apart from 0 for success.
    out << "usage: " << line << '\n';
    return 2;
}

template <class Work>
int inOneTransaction(QSqlDatabase &db, Work &&work)
{
    // 0 is returned only when inTransaction returns normally.
    inTransaction(db, std::forward<Work>(work));
    return 0;
}

} // namespace

void registerHistoryAdminVerbs()
{
    registerAdminVerb({"order-state", "ORDER STATE  set an order's state (0 Alındı ... 5 Sevk Edildi, 6 Tamamlandı, 9 İptal)",
                       [](QSqlDatabase &db, const ServerConfig &, const QStringList &args, QTextStream &out) {
                           // Both parses yield nullopt unless exactly two arguments were given, so
                           // a wrong count fails the same check as a bad number. The state is
                           // narrowed to int for setOrderState.
                           const auto order = args.size() == 2 ? number(args[0]) : std::nullopt;
                           const auto state = args.size() == 2 ? number(args[1]) : std::nullopt;
                           if (!order || !state)
                               return usage(out, "order-state ORDER STATE");
                           return inOneTransaction(db, [&] { backoffice::setOrderState(db, *order, int(*state)); });
                       }});
    registerAdminVerb({"order-note", "ORDER alan|satici TEXT  the dealer's answer (alan) or internal note (satici)",
                       [](QSqlDatabase &db, const ServerConfig &, const QStringList &args, QTextStream &out) {
                           const auto order = args.size() == 3 ? number(args[0]) : std::nullopt;
                           // The count is checked first through order: with any count but three,
                           // order is nullopt, so args[1] is never read out of range.
                           if (!order || (args[1] != QLatin1String("alan") && args[1] != QLatin1String("satici")))
                               return usage(out, "order-note ORDER alan|satici TEXT");
                           return inOneTransaction(db, [&] {
                               // alan writes the note shown to the customer, satici the internal
                               // seller note.
                               backoffice::setOrderNote(db, *order, args[1] == QLatin1String("satici"), args[2]);
                           });
                       }});
    registerAdminVerb({"deliver", "LINE QUANTITY  record a delivery of an order line (its balance drops)",
                       [](QSqlDatabase &db, const ServerConfig &, const QStringList &args, QTextStream &out) {
                           const auto line = args.size() == 2 ? number(args[0]) : std::nullopt;
                           // The quantity may be fractional, unlike the line id.
                           const auto quantity = args.size() == 2 ? amount(args[1]) : std::nullopt;
                           if (!line || !quantity)
                               return usage(out, "deliver LINE QUANTITY");
                           return inOneTransaction(db, [&] { backoffice::deliverLine(db, *line, *quantity); });
                       }});
    registerAdminVerb({"invoice", "ORDER [DUE_DAYS]  invoice the delivered, not yet invoiced lines of an order",
                       [](QSqlDatabase &db, const ServerConfig &, const QStringList &args, QTextStream &out) {
                           // One or two arguments are accepted, and DUE_DAYS defaults to 30. So
                           // "invoice 17" invoices order 17 due in 30 days, while a non-numeric
                           // second argument fails.
                           const auto order = !args.isEmpty() && args.size() <= 2 ? number(args[0]) : std::nullopt;
                           const auto due = args.size() == 2 ? number(args[1]) : std::optional<qint64>(30);
                           if (!order || !due)
                               return usage(out, "invoice ORDER [DUE_DAYS]");
                           return inOneTransaction(db, [&] {
                               // Prints the new invoice's id.
                               out << "invoice " << backoffice::postInvoice(db, *order, int(*due)) << '\n';
                           });
                       }});
    registerAdminVerb({"collect", "CUSTOMER AMOUNT [MEANS] [--payment]  book a collection (or a payment made)",
                       [](QSqlDatabase &db, const ServerConfig &, const QStringList &given, QTextStream &out) {
                           QStringList args = given;
                           // --payment may appear anywhere and is dropped before counting. For
                           // example, "collect 1001 --payment 250" leaves two arguments and books
                           // a payment of 250.
                           const bool payment = args.removeAll(QStringLiteral("--payment")) > 0;
                           // Two or three remaining arguments are needed. This count check also
                           // rejects four or more, which the sum check alone would let through.
                           const auto customer = args.size() >= 2 && args.size() <= 3 ? number(args[0]) : std::nullopt;
                           const auto sum = args.size() >= 2 ? amount(args[1]) : std::nullopt;
                           if (!customer || !sum)
                               return usage(out, "collect CUSTOMER AMOUNT [MEANS] [--payment]");
                           // Means defaults to Nakit, and the collection is booked with zero due
                           // days.
                           const QString means = args.size() == 3 ? args[2] : QStringLiteral("Nakit");
                           return inOneTransaction(db, [&] {
                               out << (payment ? "payment " : "collection ")
                                   << backoffice::postCollection(db, qint32(*customer), payment, *sum, means, 0) << '\n';
                           });
                       }});
}
