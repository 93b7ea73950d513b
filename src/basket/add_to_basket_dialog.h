#pragma once
#include <QDialog>
#include <QLineEdit>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class RemoteConnection;

// A read-only money box showing its value with "#,###,##0.00"; the caller may unlock it for typing.
class MoneyBox : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyBox(QWidget *parent = nullptr);
    void setValue(double value);
    // The typed or shown number; 0 when the text is not a number.
    double value() const;
    // Wide enough for the largest amount the box may show, 999,999,999.99.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }
};

// The picture load of the dialog: one at a time for all dialogs, cancelled when its dialog closes.
struct PictureTask {
    std::atomic<bool> running{true};
    std::atomic<bool> cancelled{false};
};

// "Sepete Ekle": how many pieces of one item go into the basket, with its picture and prices.
// The caller presets the fields and widgets, shows it modally and reads adet, birimfiyat and
// indoran after OK; the dialog itself sends nothing.
class Tstokayarinti : public QDialog {
    Q_OBJECT
public:
    explicit Tstokayarinti(QWidget *parent = nullptr);
    ~Tstokayarinti() override;

    qint32 _stokno = 0;
    RemoteConnection *_bag = nullptr;
    double kdvoran = 0;
    double kdvlifiyat = 0;
    double _kalan = 0;

    // The caller unlocks price and discount for a salesperson.
    void unlockPriceAndDiscount();

    // The last picture task any dialog started (null before the first).
    static std::shared_ptr<PictureTask> currentPictureTask();

    QLabel *barkod = nullptr;
    QLabel *adi = nullptr;
    QLabel *finishkod = nullptr;
    QLabel *marka = nullptr;
    QLabel *model = nullptr;
    QLabel *Image1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QSpinBox *adet = nullptr;
    MoneyBox *birimfiyat = nullptr;
    QLabel *indirimoran = nullptr;
    MoneyBox *indoran = nullptr;
    MoneyBox *indtutar = nullptr;
    MoneyBox *kdvdahiltutar = nullptr;
    MoneyBox *geneltutar = nullptr;
    QPushButton *ParcaliTus1 = nullptr;
    QPushButton *ParcaliTus2 = nullptr;

    void adetChange();
    void birimfiyatKeyUp();
    void ParcaliTus1Click();
    void ParcaliTus2Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    QWidget *buildTopPanel();
    QWidget *buildBottomPanel();
    void FormShow();
    void FormActivate();
    void FormClose();
    void ResimGoster();
    void recalculate();
    bool handleEnter(QObject *watched);

    std::shared_ptr<PictureTask> m_picture;
};
