/*
 * Runs the start-up steps that fetch the exchange rates, the scrolling text, the banner GIF and
 * the opening-advert count. Each step clones the connection, calls the server through callRemote,
 * and passes widget work to runOnGuiThread. Widgets reached through QPointer are checked there,
 * because they may be gone by then. ratesLabelText and showBannerGif also work alone on the
 * user-interface thread.
 */
#include "info/startup_info.h"

#include "login/gui_thread.h"
#include "server/remote_call.h"
#include "server/stream_result.h"
#include "ui/marquee.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QMovie>

QString ratesLabelText(double usd, double eur, const QLocale &locale)
{
    // A copy, so the caller's locale keeps its options. With 'g' and 15 digits, 1234.5 shows as
    // "1234.5", not "1,234.50".
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral("$: ") % plain.toString(usd, 'g', 15) % QStringLiteral("      €: ")
           % plain.toString(eur, 'g', 15);
}

void KurlariYaz(const RemoteConnection &connection, const std::function<void(double, double)> &store,
                const std::function<void(const QString &)> &show)
{
    const std::unique_ptr<RemoteConnection> clone = connection.clone();
    callRemote(*clone, true, [&](TServerMethods1Client &proxy) {
        // These defaults reach store if KurlariAl leaves them unchanged.
        double usd = 1.0;
        double eur = 1.0;
        const qint32 result = proxy.KurlariAl(usd, eur);
        runOnGuiThread([&] {
            store(usd, eur);
            // The rates are stored whatever the result; only a result of 1 updates the label.
            if (result == 1)
                show(ratesLabelText(usd, eur));
        });
    });
}

void KayanYaziYukle(const RemoteConnection &connection, const QPointer<Marquee> &band)
{
    const std::unique_ptr<RemoteConnection> clone = connection.clone();
    QString text;
    // When the call fails, the band is not touched at all, not even emptied.
    if (!callRemote(*clone, true, [&](TServerMethods1Client &proxy) { text = proxy.KayanYaziGetir(); }))
        return;
    runOnGuiThread([&] {
        if (!band)
            return;
        band->stop();
        band->setHtmlItems(text.trimmed().isEmpty() ? QStringList() : QStringList{text});
        band->start();
    });
}

bool showBannerGif(QLabel *banner, const QByteArray &gif)
{
    auto movie = std::make_unique<QMovie>();
    // The buffer belongs to the movie, and the movie to the unique_ptr until the GIF is accepted,
    // so a rejected GIF frees both.
    auto *buffer = new QBuffer(movie.get());
    buffer->setData(gif);
    buffer->open(QIODevice::ReadOnly);
    movie->setDevice(buffer);
    movie->setFormat("gif");
    // The first frame must decode: a GIF header alone is not a picture.
    QBuffer probe;
    probe.setData(gif);
    if (!movie->isValid() || QImageReader(&probe, "gif").read().isNull())
        return false;
    // The old movie is deleted later, only after the new one replaces it, so the label never shows
    // a deleted movie.
    QMovie *old = banner->movie();
    movie->setParent(banner);
    QMovie *shown = movie.release();
    banner->setMovie(shown);
    shown->start();
    if (old)
        old->deleteLater();
    return true;
}

void BannerREsimAl(const RemoteConnection &connection, const QPointer<QLabel> &banner)
{
    const std::unique_ptr<RemoteConnection> clone = connection.clone();
    callRemote(*clone, true, [&](TServerMethods1Client &proxy) {
        qint64 size = 0;
        QIODevice *stream = proxy.BannerResimVer(size);
        const std::optional<QByteArray> gif = readStreamedResult(stream, size);
        // A stream that is missing or short leaves the banner as it was.
        if (!gif)
            return;
        runOnGuiThread([&] {
            if (banner)
                showBannerGif(banner, *gif);
        });
    });
}

qint32 AcilisReklamAdetAl(const RemoteConnection &connection, const std::function<void(qint32)> &showCount)
{
    const std::unique_ptr<RemoteConnection> clone = connection.clone();
    qint32 count = 0;
    const bool done = callRemote(*clone, true, [&](TServerMethods1Client &proxy) {
        count = proxy.AcilisReklamAdet();
        runOnGuiThread([&] { showCount(count); });
    });
    // The count is returned only when the whole call succeeded; showCount is not called on
    // failure.
    return done ? count : 0;
}
