#include "upper_case.h"

#include <QLineEdit>
#include <QLocale>

void forceUpperCase(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        // QString::toUpper would turn i into I; the Turkish locale gives İ.
        const QString upper = QLocale(QLocale::Turkish).toUpper(text);
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition() + int(upper.size() - text.size());
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}
