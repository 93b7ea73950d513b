/*
 * Implements the add-to-basket dialog and its money boxes. The dialog lays out item labels, a
 * picture and price boxes; each quantity change, and each key release in a filtered box other than
 * the quantity, runs pricing::recalculate and writes the derived amounts back. The first window
 * activation starts a background picture load whose shared PictureTask carries the cancel flag.
 * The worker opens its own connection and reports progress to the bar through the GUI thread, and
 * the completion sets the picture only while the task is not cancelled. Closing the dialog,
 * through done() or destruction, sets that flag.
 */
#include "add_to_basket_dialog.h"

#include "money/line_pricing.h"
#include "login/gui_thread.h"
#include "login/message_dialog.h"
#include "server/baglanti_kur.h"
#include "server/server_methods.h"
#include "server/stream_result.h"
#include "ui/background_task.h"
#include "money/number_format.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

const QString kMoneyPattern = QStringLiteral("#,###,##0.00");

// One slot shared by every dialog: each new load overwrites it, so currentPictureTask sees only
// the most recent task, and the static keeps that task alive after its dialog is gone.
std::shared_ptr<PictureTask> &lastPictureTask()
{
    static std::shared_ptr<PictureTask> task;
    return task;
}

// Shown until the item's own picture has arrived (and when it never does).
QPixmap placeholderPicture(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor(0xf2, 0xf2, 0xf2));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0xb0, 0xb0, 0xb0));
    // QRect's right and bottom edges are inclusive, hence -9 against 8: for 530 by 315 the frame
    // runs from (8,8) to (520,305), evenly inset on all sides.
    painter.drawRect(pixmap.rect().adjusted(8, 8, -9, -9));
    QFont font = painter.font();
    font.setPointSize(14);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Ürün resmi"));
    return pixmap;
}

QLabel *itemLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

MoneyBox *moneyBox(const char *name, QWidget *parent)
{
    auto *box = new MoneyBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The loaded picture when the transfer delivered exactly the announced bytes of a JPEG.
std::optional<QImage> loadPicture(const ConnectionSettings &settings, const wire::Identity &identity,
                                  qint32 stokno, const std::shared_ptr<PictureTask> &task,
                                  QPointer<Tstokayarinti> dialog)
{
    // Widget steps go to the user-interface thread and are dropped once the dialog has closed.
    auto onDialog = [&task, &dialog](auto step) {
        // Checked before queuing so that nothing reaches the GUI thread after cancellation, and
        // checked again inside because the dialog may close before the step runs.
        if (task->cancelled)
            return;
        runOnGuiThread([&] {
            if (!task->cancelled && dialog)
                step(*dialog);
        });
    };
    // The task's own connection: a socket belongs to the thread that opens it.
    RemoteConnection connection(settings);
    connection.setIdentity(identity);
    std::optional<QImage> picture;
    // A failed connection, or a close during connecting, returns an empty picture, so the
    // placeholder stays.
    if (!BaglantiKur(connection, true) || task->cancelled) {
        connection.close();
        return picture;
    }
    // The bar follows the reply's bytes as they arrive; closing the dialog abandons the reply at
    // once, even while the server is still silent.
    connection.setCancelCheck([&task] { return task->cancelled.load(); });
    connection.setProgressHandler([&onDialog](qint64 received, qint64 total) {
        onDialog([received, total](Tstokayarinti &d) {
            // QProgressBar takes int, so byte counts above INT_MAX are clamped to it.
            d.ProgressBar1->setRange(0, int(std::min<qint64>(total, INT_MAX)));
            d.ProgressBar1->setValue(int(std::min<qint64>(received, INT_MAX)));
            d.ProgressBar1->setVisible(true);
        });
    });
    try {
        TServerMethods1Client proxy(connection);
        qint64 boy = 0;
        // ResimVer5 fills boy with the size the server announces; readStreamedResult reads the
        // stream against it and can be stopped by the same cancel flag.
        QIODevice *stream = proxy.ResimVer5(stokno, boy);
        StreamReadHooks hooks;
        hooks.cancelled = [&task] { return task->cancelled.load(); };
        if (const std::optional<QByteArray> data = readStreamedResult(stream, boy, hooks)) {
            // Bytes that do not decode as a JPEG give a null image, which leaves the result empty.
            QImage image = QImage::fromData(*data, "JPEG");
            if (!image.isNull())
                picture = std::move(image);
        }
    } catch (const RemoteError &) {
        // A failed transfer leaves the placeholder.
    }
    connection.close();
    return picture;
}

} // namespace

MoneyBox::MoneyBox(QWidget *parent) : QLineEdit(parent)
{
    // Starts read-only; unlockPriceAndDiscount makes the two editable boxes writable.
    setReadOnly(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

QSize MoneyBox::minimumSizeHint() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The widest amount a box may show, formatted as setValue formats it, fixes the width so that
    // no value is cut off.
    const int widest = fontMetrics().horizontalAdvance(numfmt::formatPattern(999999999.99, kMoneyPattern));
    // The few pixels are the line edit's own inner margin around its text.
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(widest + 6, fontMetrics().height()), this);
}

void MoneyBox::setValue(double value)
{
    setText(numfmt::formatPattern(value, kMoneyPattern));
}

double MoneyBox::value() const
{
    QString typed = text();
    // The group separator is stripped before parsing, so with a "," separator "1,234.50" becomes
    // "1234.50"; text that does not parse gives 0.
    typed.remove(locale().groupSeparator());
    return numfmt::parse(typed, locale()).value_or(0);
}

Tstokayarinti::Tstokayarinti(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("stokayarinti"));
    setWindowTitle(QStringLiteral("Sepete Ekle"));
    // The fixed height is the two panels (97 and 224) plus the picture area that takes the rest.
    setFixedSize(550, 656);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopPanel());
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // The placeholder has the same size the loaded picture is scaled to later.
    Image1->setPixmap(placeholderPicture(QSize(530, 315)));
    layout->addWidget(Image1, 1);
    layout->addWidget(buildBottomPanel());

    connect(adet, &QSpinBox::valueChanged, this, &Tstokayarinti::adetChange);
    connect(ParcaliTus1, &QPushButton::clicked, this, &Tstokayarinti::ParcaliTus1Click);
    connect(ParcaliTus2, &QPushButton::clicked, this, &Tstokayarinti::ParcaliTus2Click);
    // These boxes route Enter and key releases through eventFilter, which moves the focus between
    // them and recalculates.
    for (QWidget *w : {static_cast<QWidget *>(adet), static_cast<QWidget *>(birimfiyat),
                       static_cast<QWidget *>(indoran), static_cast<QWidget *>(indtutar),
                       static_cast<QWidget *>(kdvdahiltutar), static_cast<QWidget *>(geneltutar)})
        w->installEventFilter(this);
    // The quantity box has the focus first, so the user can type a number at once.
    adet->setFocus();
}

Tstokayarinti::~Tstokayarinti()
{
    FormClose();
}

QWidget *Tstokayarinti::buildTopPanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(97);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(12, 6, 12, 6);
    grid->setVerticalSpacing(2);
    barkod = itemLabel("barkod", panel);
    adi = itemLabel("adi", panel);
    finishkod = itemLabel("finishkod", panel);
    marka = itemLabel("marka", panel);
    model = itemLabel("model", panel);
    const std::pair<const char *, QLabel *> rows[] = {
        {"Barkod:", barkod}, {"Açıklama:", adi}, {"Finish Kod:", finishkod}, {"Marka:", marka}, {"Model:", model}};
    int row = 0;
    for (const auto &[caption, label] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), panel), row, 0);
        grid->addWidget(label, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return panel;
}

QWidget *Tstokayarinti::buildBottomPanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setFixedHeight(224);
    panel->setFrameShape(QFrame::StyledPanel);
    QFont big(QStringLiteral("Tahoma"));
    big.setPixelSize(20);

    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(12, 6, 12, 10);
    ProgressBar1 = new QProgressBar(panel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(12);
    ProgressBar1->setVisible(false);
    // The hidden bar keeps its place so that the rows below do not move when it appears.
    QSizePolicy keep = ProgressBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keep);
    outer->addWidget(ProgressBar1);

    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto *rows = new QGridLayout;
    rows->setVerticalSpacing(4);
    body->addLayout(rows, 1);

    adet = new QSpinBox(panel);
    adet->setObjectName(QStringLiteral("adet"));
    // The lower bound of 1 means a confirmed quantity is never zero.
    adet->setRange(1, 10000);
    adet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    adet->setValue(1);
    birimfiyat = moneyBox("birimfiyat", panel);
    indirimoran = new QLabel(QStringLiteral("İndirim:"), panel);
    indirimoran->setObjectName(QStringLiteral("indirimoran"));
    indoran = moneyBox("indoran", panel);
    indoran->setFixedWidth(90);
    indtutar = moneyBox("indtutar", panel);
    kdvdahiltutar = moneyBox("kdvdahiltutar", panel);
    geneltutar = moneyBox("geneltutar", panel);

    auto caption = [panel](const char *text) { return new QLabel(QString::fromUtf8(text), panel); };
    auto *discountRow = new QHBoxLayout;
    discountRow->addWidget(indoran);
    discountRow->addWidget(indtutar, 1);
    rows->addWidget(caption("Adet:"), 0, 0);
    rows->addWidget(adet, 0, 1);
    rows->addWidget(caption("Fiyat:"), 1, 0);
    rows->addWidget(birimfiyat, 1, 1);
    rows->addWidget(indirimoran, 2, 0);
    rows->addLayout(discountRow, 2, 1);
    rows->addWidget(caption("KDV Dahil:"), 3, 0);
    rows->addWidget(kdvdahiltutar, 3, 1);
    rows->addWidget(caption("Tutar:"), 4, 0);
    rows->addWidget(geneltutar, 4, 1);
    rows->setColumnStretch(1, 1);
    // Only widgets placed directly in the grid get the large font; indoran and indtutar sit in a
    // nested row layout, so they get it separately below.
    for (int r = 0; r < rows->rowCount(); ++r)
        for (int c = 0; c < rows->columnCount(); ++c)
            if (QLayoutItem *item = rows->itemAtPosition(r, c); item && item->widget())
                item->widget()->setFont(big);
    for (QWidget *w : {static_cast<QWidget *>(indoran), static_cast<QWidget *>(indtutar)})
        w->setFont(big);

    auto *buttons = new QVBoxLayout;
    body->addSpacing(16);
    body->addLayout(buttons);
    ParcaliTus1 = new QPushButton(QStringLiteral("Sipariş ekle"), panel);
    ParcaliTus1->setObjectName(QStringLiteral("ParcaliTus1"));
    ParcaliTus2 = new QPushButton(QStringLiteral("Vazgeç"), panel);
    ParcaliTus2->setObjectName(QStringLiteral("ParcaliTus2"));
    for (QPushButton *b : {ParcaliTus1, ParcaliTus2}) {
        // Enter belongs to the boxes' own handling, never to a button.
        b->setAutoDefault(false);
        b->setMinimumSize(120, 48);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    return panel;
}

void Tstokayarinti::unlockPriceAndDiscount()
{
    birimfiyat->setReadOnly(false);
    indoran->setReadOnly(false);
}

std::shared_ptr<PictureTask> Tstokayarinti::currentPictureTask()
{
    return lastPictureTask();
}

void Tstokayarinti::FormShow()
{
    // Called on show and on every quantity change; the opening total comes from the quantity and
    // kdvlifiyat.
    geneltutar->setValue(pricing::openingTotal(adet->value(), kdvlifiyat));
}

void Tstokayarinti::FormActivate()
{
    // The picture is loaded once per dialog, not again after a warning box gave the focus back.
    if (!m_picture)
        ResimGoster();
    // Selecting the quantity lets a typed digit replace it, also after a warning box hands the
    // focus back.
    adet->selectAll();
}

void Tstokayarinti::FormClose()
{
    // Cancelled even when its work has just finished: its completion must not touch a closed dialog.
    if (m_picture)
        m_picture->cancelled = true;
}

void Tstokayarinti::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // After the base handling, so the widgets are already visible when the total is written.
    FormShow();
}

bool Tstokayarinti::event(QEvent *event)
{
    // Runs on every activation, including the return from a message box; FormActivate itself
    // guards the picture load.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void Tstokayarinti::done(int result)
{
    // The flag is set before the base class ends exec, so a completion arriving afterwards finds
    // the task cancelled; accept and reject both pass here.
    FormClose();
    QDialog::done(result);
}

void Tstokayarinti::adetChange()
{
    FormShow();
    // The order matters: FormShow writes the opening total, and recalculate then replaces
    // geneltutar with the amount derived from price, discount and quantity.
    recalculate();
}

void Tstokayarinti::birimfiyatKeyUp()
{
    recalculate();
}

void Tstokayarinti::recalculate()
{
    // All four inputs are read fresh from the widgets, so a typed price or discount takes effect
    // with the next recalculation.
    const pricing::Amounts a =
        pricing::recalculate(birimfiyat->value(), indoran->value(), kdvoran, adet->value());
    indtutar->setValue(a.indtutar);
    kdvdahiltutar->setValue(a.kdvdahiltutar);
    geneltutar->setValue(a.geneltutar);
}

bool Tstokayarinti::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // An Enter that handleEnter uses is consumed; any other key passes on to the widget's
        // normal handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && handleEnter(watched))
            return true;
    } else if (event->type() == QEvent::KeyRelease && watched != adet) {
        birimfiyatKeyUp();
    }
    return QDialog::eventFilter(watched, event);
}

bool Tstokayarinti::handleEnter(QObject *watched)
{
    if (watched == adet) {
        // Too many: say so here and keep the typed quantity, instead of closing and losing the entry
        // to the same refusal afterwards. Without an available quantity there is nothing to check.
        if (_kalan != 0 && adet->value() > _kalan) {
            showPlainMessage(QStringLiteral("Elimizde Bu Kadar Adet Yok !\r\nLütfen Tekrar Deneyiniz !"));
            adet->selectAll();
            return true;
        }
        accept();
    } else if (watched == birimfiyat) {
        // Enter moves between unit price and discount rate, and never confirms from these two
        // boxes.
        indoran->setFocus();
        indoran->selectAll();
    } else if (watched == indoran) {
        birimfiyat->selectAll();
        birimfiyat->setFocus();
    } else {
        // The read-only amount boxes leave Enter to the default handling.
        return false;
    }
    return true;
}

void Tstokayarinti::ParcaliTus1Click()
{
    // Without an available quantity (the new-items and campaign lists) there is nothing to check
    // against: the button confirms like Enter in the quantity box.
    if (_kalan != 0 && adet->value() > _kalan) {
        showPlainMessage(QStringLiteral("Elimizde Bu Kadar Adet Yok !\r\nLütfen Tekrar Deneyiniz !\r\n"
                                        "Verebilceğimiz Adet Değiştirilecek !"));
        adet->setValue(int(std::trunc(_kalan)));
        return;
    }
    accept();
}

void Tstokayarinti::ParcaliTus2Click()
{
    reject();
}

void Tstokayarinti::ResimGoster()
{
    // Without a connection m_picture stays null, so every activation calls here again and returns.
    if (!_bag)
        return;
    // A fresh task per load, recorded in the shared slot as well as on this dialog.
    m_picture = std::make_shared<PictureTask>();
    lastPictureTask() = m_picture;
    const ConnectionSettings settings = _bag->settings();
    const wire::Identity identity = _bag->identity();
    const qint32 stokno = _stokno;
    std::shared_ptr<PictureTask> task = m_picture;
    // The QPointer becomes null when the dialog is destroyed, so worker steps for the progress bar
    // skip a dead dialog.
    QPointer<Tstokayarinti> self(this);
    startTask<std::optional<QImage>>(
        this,
        [settings, identity, stokno, task, self]() {
            std::optional<QImage> picture = loadPicture(settings, identity, stokno, task, self);
            // Cleared on the worker once the transfer is over, before the completion runs on the
            // GUI thread.
            task->running = false;
            return picture;
        },
        [this, task](std::optional<QImage> picture) {
            // A cancelled task means the dialog has closed or is closing, so its widgets must not
            // be touched.
            if (task->cancelled)
                return;
            if (picture)
                Image1->setPixmap(QPixmap::fromImage(*picture).scaled(Image1->size(), Qt::KeepAspectRatio,
                                                                      Qt::SmoothTransformation));
            // The bar is hidden whether or not a picture arrived.
            ProgressBar1->setVisible(false);
        });
}
