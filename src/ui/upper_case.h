#pragma once

class QLineEdit;

// Forces the letters typed into `edit` to upper case as they are typed, by the Turkish rules
// (i -> İ, ı -> I), keeping the cursor where it was.
void forceUpperCase(QLineEdit *edit);
