/*
 * Sorts a jump text into nowhere, the campaign marker, the new-items marker or a search.
 */
#include "info/jump.h"

JumpKind jumpKind(const QString &text)
{
    if (text.trimmed().isEmpty())
        return JumpKind::None;
    if (text == QLatin1String("#KAMPANYA#"))
        return JumpKind::Campaign;
    if (text == QStringLiteral("#YENİ#"))
        return JumpKind::NewItems;
    return JumpKind::Search;
}
