#pragma once
#include <QDialog>

#include <memory>

class RemoteConnection;
class TSonucBilgisi;

// The folder downloaded documents are saved to: the user's desktop folder (created when missing);
// empty when the system names none.
QString documentTargetFolder();

// The document download window "Dosya İndir": fetches document `_Siranosu` with BelgeIndir2 over
// its own connection `bag` the first time it becomes active, keeping the window responsive between
// blocks, saves it into the desktop folder under a safe form of the server's name, opens it with
// its associated program and closes. A program or script is saved but not started; every failure
// stays on the window with its "Kapat" button.
class Tbelgeindir : public QDialog {
public:
    static std::unique_ptr<Tbelgeindir> Yeni(QWidget *owner, qint32 y, const QString &badi,
                                             std::unique_ptr<TSonucBilgisi> s);
    ~Tbelgeindir() override;

    std::unique_ptr<RemoteConnection> bag;   // owned; a clone of the main window's connection
    bool indirildi = false;
    // Where the document was saved; empty when nothing was.
    QString savedPath() const;

    // Closing during a download cancels it; nothing is written.
    void done(int result) override;

protected:
    bool event(QEvent *e) override;

private:
    Tbelgeindir(QWidget *owner, qint32 y, const QString &badi, std::unique_ptr<TSonucBilgisi> s);
    void FormActivate();
    void Indir();
    void receiveAndSave();
    void showProgress(qint64 received, qint64 size);
    void setBarRange(qint64 total);

    struct Private;
    std::unique_ptr<Private> d;
};
