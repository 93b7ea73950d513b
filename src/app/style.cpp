/*
 * Sets up the program's look and registers its compiled-in resources once. applyApplicationStyle
 * registers the resources first because the style sheet it reads last comes from them. It then
 * sets the style, palette and font, so the sheet's rules are applied on top of them.
 */
#include "style.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's init function.
static void initResourcesOnce()
{
    // A function-local static is initialised once, even with concurrent callers, so every later
    // call to loadAppResources skips the registration.
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)done;
}

void loadAppResources()
{
    initResourcesOnce();
}

void applyApplicationStyle(QApplication &app)
{
    loadAppResources();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(0xee, 0xf3, 0xf9));
    palette.setColor(QPalette::Button, QColor(0xe4, 0xec, 0xf6));
    palette.setColor(QPalette::Highlight, QColor(0x1e, 0x6f, 0xc8));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe8));
    QApplication::setPalette(palette);

    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(13);
    font.setBold(true);
    QApplication::setFont(font);

    QFile sheet(QStringLiteral(":/app/app.qss"));
    // A sheet that cannot be opened leaves the application with no style sheet; the palette and
    // font still apply.
    if (sheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}
