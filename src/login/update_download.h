#pragma once
#include <QDialog>
#include <QLocale>

#include <memory>
#include <optional>

class RemoteConnection;

// The announcement of the window: "\r\n" between its lines, the last one "Version: <server>-<client>".
QString updateAnnouncement(int serverVersion, int clientVersion);

// The progress line "Bilgi: %<percent>  İndirilen: <received>/<size> Mb" with megabytes in two
// decimals and the locale's decimal separator.
QString downloadProgressText(qint64 received, qint64 size, const QLocale &locale = QLocale());

// The program-update window: announces the new version and downloads the installer from the
// application server over the connection `bag` its opener hands in. A download starts each time the
// window becomes active while none runs; closing the window cancels a running download.
class Tdosyaindir : public QDialog {
public:
    // y is the version the server asks for.
    static std::unique_ptr<Tdosyaindir> Yeni(QWidget *owner, int y);
    ~Tdosyaindir() override;

    RemoteConnection *bag = nullptr;   // not owned

    // The file the download is saved to.
    static QString targetPath();

    // Closing during a download cancels it; nothing is written.
    void done(int result) override;

protected:
    bool event(QEvent *e) override;

private:
    Tdosyaindir(QWidget *owner, int y);
    void FormActivate();
    void Indir();
    void Calistir(const QString &file);
    std::optional<QByteArray> receive();
    void setBarRange(qint64 total);
    void showProgress(qint64 received, qint64 size);
    void notify(const QString &text, int kind);

    struct Private;
    std::unique_ptr<Private> d;
};
