#pragma once
#include <QString>
#include <QStringView>

// The form in which stock texts are stored for searching and in which search words are compared:
// Turkish-aware lower case with the Turkish letters folded to their Latin bases (ş->s, ğ->g, ı/İ->i ...).
// The client folds Turkish letters as they are typed and upper-cases the rest, and SQLite's LIKE
// folds ASCII only, so both sides are brought to this one form.
QString searchKey(QStringView text);
