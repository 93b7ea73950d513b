/*
 * Saves a fetched PDF report in the documents folder under a name built from the report and
 * customer numbers, writing through QSaveFile so the target is replaced only on a successful
 * commit.
 */
#include "sales/report_file.h"

#include "login/workstation.h"

#include <QDir>
#include <QSaveFile>

QString reportFileName(int raporno, qint32 carino)
{
    return QStringLiteral("rapor%1_%2.pdf").arg(raporno).arg(carino);
}

QString saveReport(const QByteArray &pdf, int raporno, qint32 carino, QString *reason)
{
    const QString folder = BelgelerKlasoruAl();
    if (folder.isEmpty()) {
        *reason = QStringLiteral("Belgeler klasörü bulunamadı, rapor kaydedilemedi.");
        return {};
    }
    // Report 7 for customer 1234 becomes ".../rapor7_1234.pdf".
    const QString path = folder % u'/' % reportFileName(raporno, carino);
    QSaveFile file(path);
    // A failed open, a short write or a failed commit all return empty; the uncommitted temporary
    // file is discarded and the old file is left in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
        *reason = QStringLiteral("Rapor kaydedilemedi:\n%1\nDosya başka bir programda açıksa kapatıp tekrar deneyin.")
                      .arg(QDir::toNativeSeparators(path));
        return {};
    }
    return path;
}
