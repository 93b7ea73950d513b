#pragma once
#include <QDialog>
#include <QFuture>

#include <memory>

class BusyIndicator;
class QLabel;
class QPushButton;
class RemoteConnection;
class TSonucBilgisi;

// The opening adverts: one picture with its title at a time, browsed with the two arrow buttons
// or the arrow keys; any other key or "Kapat" closes (cancel). A click on a picture with a jump
// text closes with accept, and the opener carries out `arama`.
class Tacilisreklam : public QDialog {
    Q_OBJECT
public:
    // Sets the window up with its own clone of `_c` and copy of `_b` and loads the first advert.
    static std::unique_ptr<Tacilisreklam> Ac(QWidget *owner, const RemoteConnection &_c, const TSonucBilgisi &_b);
    ~Tacilisreklam() override;

    qint32 adet = 0;     // the number of adverts as the server last told it
    qint32 sirasi = 1;   // the advert shown, from 1
    QString arama;       // its jump text

    // Loads advert i (from 1) in the background; its widgets change as the steps succeed.
    void REsimGoster(qint32 i);
    bool isLoading() const { return m_loading; }

    void Button1Click();   // previous
    void Button2Click();   // next
    void cxImage1Click();
    void Button1xxxClick();

signals:
    void loadFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Tacilisreklam(QWidget *owner, const RemoteConnection &_c, const TSonucBilgisi &_b);
    void showPosition();

    std::shared_ptr<RemoteConnection> con;
    std::unique_ptr<TSonucBilgisi> Bilgim;
    QLabel *Label1;
    QLabel *cxImage1;
    QPushButton *Button1;
    QPushButton *Button2;
    BusyIndicator *gifstokara;
    QLabel *Label2;
    QPushButton *Button1xxx;
    QFuture<bool> m_load;
    bool m_loading = false;
};
