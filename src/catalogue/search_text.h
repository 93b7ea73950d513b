#pragma once
#include <QString>

class QLineEdit;

// The letters typed into the search edit: Turkish letters become plain Latin ones (ğ -> g,
// ı -> I, İ -> I, ...), so that what the user types matches the dealer's codes whatever keyboard
// is used. Other characters pass unchanged.
QString foldTypedLetters(const QString &typed);

// Makes `edit` fold every typed letter before it reaches the edit and show letters in upper case.
// Only typed keys are folded: an İ that the upper casing made from a typed i stays.
void installSearchFolding(QLineEdit *edit);
