#pragma once
#include <QString>
#include <QStringView>

// The form in which stock texts are stored for searching and in which search words are compared:
// Turkish-aware lower case with the Turkish letters folded to their Latin bases (ş->s, ğ->g, ı/İ->i ...).
// The client folds Turkish letters as they are typed and upper-cases the rest, and SQLite's LIKE
// folds ASCII only, so both sides are brought to this one form.
// Letters outside ASCII and Turkish are lower-cased (Lowered) or left as SQLite's lower() leaves
// them (Kept, for keys a SQL expression must produce alike).
enum class OtherLetters { Lowered, Kept };
QString foldedKey(QStringView text, OtherLetters other);
inline QString searchKey(QStringView text)
{
    return foldedKey(text, OtherLetters::Lowered);
}
