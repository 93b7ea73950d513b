#include "catalogue/search_text.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

QChar foldLetter(QChar c)
{
    switch (c.unicode()) {
    case 0x011F: return QLatin1Char('g');   // ğ
    case 0x00FC: return QLatin1Char('u');   // ü
    case 0x015F: return QLatin1Char('s');   // ş
    case 0x00F6: return QLatin1Char('o');   // ö
    case 0x00E7: return QLatin1Char('c');   // ç
    case 0x0131: return QLatin1Char('I');   // ı
    case 0x011E: return QLatin1Char('G');   // Ğ
    case 0x00DC: return QLatin1Char('U');   // Ü
    case 0x015E: return QLatin1Char('S');   // Ş
    case 0x0130: return QLatin1Char('I');   // İ
    case 0x00D6: return QLatin1Char('O');   // Ö
    case 0x00C7: return QLatin1Char('C');   // Ç
    default: return c;
    }
}

// Replaces a key press carrying a Turkish letter with the same press carrying the folded letter.
class FoldingFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString folded = foldTypedLetters(key->text());
        if (folded == key->text())
            return false;
        QKeyEvent replacement(QEvent::KeyPress, key->key(), key->modifiers(), folded, key->isAutoRepeat(),
                              ushort(key->count()));
        QCoreApplication::sendEvent(watched, &replacement);
        return true;
    }
};

} // namespace

QString foldTypedLetters(const QString &typed)
{
    QString folded = typed;
    for (QChar &c : folded)
        c = foldLetter(c);
    return folded;
}

void installSearchFolding(QLineEdit *edit)
{
    edit->installEventFilter(new FoldingFilter(edit));
    // Upper case without the Turkish rule: after folding, a typed i must become I, not İ.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = foldTypedLetters(text).toUpper();
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}
