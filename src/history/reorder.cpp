/*
 * Puts the lines of an earlier order back into the basket. reorder reads the order's lines from
 * the server, then adds each wanted line with SepetEkle within one server call, collecting the
 * lines that fail instead of stopping. It shows a single notice, either a warning listing the
 * failed lines or a count of the added ones, and returns that count, or -1 when the lines could
 * not be read.
 */
#include "history/reorder.h"

#include "login/login_record.h"
#include "login/message_dialog.h"
#include "server/remote_call.h"
#include "server/remote_error.h"
#include "server/server_methods.h"
#include "session/session.h"
#include "table/memtable.h"
#include "table/table_transfer.h"

namespace {

double number(const MemTable &t, qsizetype row, QStringView field)
{
    const int col = t.columnIndex(field);
    // A missing column or a null cell reads as 0, so that value is sent to SepetEkle as zero.
    return col < 0 || t.isNull(row, col) ? 0 : t.doubleValue(row, col);
}

QString text(const MemTable &t, qsizetype row, QStringView field)
{
    const int col = t.columnIndex(field);
    // A missing column gives an empty string.
    return col < 0 ? QString() : t.text(row, col);
}

} // namespace

int reorder(Session &session, qint32 idno, const QList<qint32> &onlyLines)
{
    MemTable lines;
    const bool read = callServer(session.bagc, [&](TServerMethods1Client &proxy) {
        MemTable *rows = proxy.SiparisAyrintisi(session.sbilgi.CARINO, idno);
        if (!rows)
            throw RemoteError(QStringLiteral("Siparişin satırları alınamadı."));
        TabloyaAktar(*rows, lines);
    });
    if (!read)
        return -1;

    // One connection for all lines: a line the server refuses is named, the others go on.
    const TSonucBilgisi &bilgi = session.sbilgi;
    int added = 0;
    QStringList refused;
    const bool called = callServer(session.bagc, [&](TServerMethods1Client &proxy) {
        for (qsizetype row = 0; row < lines.rowCount(); ++row) {
            // An empty onlyLines means every line; otherwise a line goes only when its SIRANO is
            // listed, so {3} sends just the line numbered 3.
            if (!onlyLines.isEmpty() && !onlyLines.contains(qint32(number(lines, row, u"SIRANO"))))
                continue;
            const QString name = text(lines, row, u"BARKOD") + QStringLiteral(" - ") + text(lines, row, u"STOKADI");
            try {
                const qint32 result = proxy.SepetEkle(copyOfRecord(bilgi), bilgi.CARINO, qint32(number(lines, row, u"STOKNO")),
                                                      text(lines, row, u"BARKOD"), text(lines, row, u"STOKADI"),
                                                      number(lines, row, u"MIKTAR"), number(lines, row, u"KDV"),
                                                      number(lines, row, u"BIRIMFIYAT"),
                                                      number(lines, row, u"INDIRIMORANI1"), bilgi.Sirano, 0);
                // A non-positive result is raised as a RemoteError, so it is caught below like a
                // server error and recorded under the line's name, and the loop goes on.
                if (result <= 0)
                    throw RemoteError(QStringLiteral("Sepete eklenemedi."));
                ++added;
            } catch (const RemoteError &e) {
                refused << name + QStringLiteral(": ") + e.message();
            }
        }
    });
    if (!called && refused.isEmpty())
        return added;   // the connection message has been shown
    // When some lines fail, only the warning is shown, even if others were added; the return value
    // still counts the added lines.
    if (!refused.isEmpty())
        showNotice(QStringLiteral("Şu satırlar sepete eklenemedi:\n") + refused.join(QLatin1Char('\n')), MessageKind::Warning);
    else
        showNotice(QStringLiteral("Siparişin %1 satırı sepete eklendi.").arg(added), MessageKind::Information);
    return added;
}
