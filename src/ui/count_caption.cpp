/*
 * Formats a count in the current locale without group separators, then appends the suffix.
 */
#include "ui/count_caption.h"

#include <QLocale>

QString countCaption(double count, const QString &suffix)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(count, 'f', QLocale::FloatingPointShortest) + suffix;
}
