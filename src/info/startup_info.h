#pragma once
#include <QLocale>
#include <QPointer>
#include <QString>

#include <functional>

class Marquee;
class QLabel;
class RemoteConnection;

// The start-up steps of the dealer's information, run one after another on the start-up task's
// worker. Each opens its own clone of `connection`, checks it with the connection message, and
// hands every change of a widget to the user-interface thread, waiting for it.

// The text of kurlabel: "$: <usd>      €: <eur>", numbers in the locale's general form (up to 15
// significant digits, no grouping, no trailing zeros).
QString ratesLabelText(double usd, double eur, const QLocale &locale = QLocale());

// KurlariAl: `store` receives the rates whatever the result; `show` the label text when it is 1.
// An error of the call changes nothing.
void KurlariYaz(const RemoteConnection &connection, const std::function<void(double usd, double eur)> &store,
                const std::function<void(const QString &text)> &show);

// KayanYaziGetir into the band: emptied, then the whole text as one HTML item unless it is blank.
void KayanYaziYukle(const RemoteConnection &connection, const QPointer<Marquee> &band);

// BannerResimVer into the banner when the stream has its announced length and is a GIF; every
// error is swallowed and the banner keeps its picture.
void BannerREsimAl(const RemoteConnection &connection, const QPointer<QLabel> &banner);
// Shows the GIF bytes animated in `banner`; false (banner unchanged) when they are not a GIF.
bool showBannerGif(QLabel *banner, const QByteArray &gif);

// AcilisReklamAdet: the number of opening adverts (0 after any failure); `showCount` receives it
// for the announcements tab's caption.
qint32 AcilisReklamAdetAl(const RemoteConnection &connection, const std::function<void(qint32 count)> &showCount);
