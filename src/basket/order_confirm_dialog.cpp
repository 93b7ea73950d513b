/*
 * Builds the order confirmation as a fixed-size tool dialog: the summary in a bold monospace
 * label, the question under it, and Evet and Hayır wired to accept and reject. confirmOrder
 * creates the dialog on the stack, centres it and runs it modally.
 */
#include "basket/order_confirm_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFont boldFont(const QStringList &families, int pixelSize)
{
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(pixelSize);
    f.setBold(true);
    return f;
}

} // namespace

TONAYSIP::TONAYSIP(const QString &summary, QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("TONAYSIP"));
    setWindowTitle(QStringLiteral("Sipariş Onay"));
    setFixedSize(527, 334);

    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto *inFrame = new QVBoxLayout(frame);
    Label2 = new QLabel(summary);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont fixed = boldFont({QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")}, 16);
    // The style hint and fixed pitch still pick a monospace face when none of the three families
    // is installed, so the padded captions stay aligned.
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    Label2->setFont(fixed);
    // Plain text, so a customer name or message in the summary is never read as markup.
    Label2->setTextFormat(Qt::PlainText);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    inFrame->addWidget(Label2);

    Label1 = new QLabel(QStringLiteral("Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(boldFont({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")}, 20));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);

    Button1 = new QPushButton(QStringLiteral("Evet"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Hayır"));
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2})
        b->setMinimumSize(110, 36);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(Button2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
}

bool confirmOrder(const QString &summary, QWidget *parent)
{
    TONAYSIP dialog(summary, parent);
    if (parent) {
        const QPoint centre = parent->mapToGlobal(parent->rect().center());
        // Centring relies on the fixed size: the rect is 527 by 334 and its centre is (263,166),
        // so a parent centred at (800,500) puts the dialog's top-left at (537,334).
        dialog.move(centre - dialog.rect().center());
    }
    return dialog.exec() == QDialog::Accepted;
}
