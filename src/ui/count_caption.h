#pragma once
#include <QString>

// A list tab's caption once its list is loaded: the count followed directly by the suffix, no
// blanks ("0=Stok Listesi"). Whole counts print as integers; the balances figure prints in its
// shortest decimal form with the locale's decimal separator.
QString countCaption(double count, const QString &suffix);
