#pragma once

// The program's dialogs for talking to the user. These functions (and the file dialogs) are the
// only places that create a QMessageBox; window code calls them, tests script them through
// DialogScript. Any thread may call them: a worker hands the dialog to the user-interface
// thread and waits for the answer.

#include <QMessageBox>
#include <QString>

// Kinds of MesajVer, numbered as callers pass them.
namespace MessageKind {
inline constexpr int Warning = 0;
inline constexpr int Error = 1;
inline constexpr int Information = 2;
inline constexpr int Confirmation = 3;
} // namespace MessageKind

// Codes MesajVer returns for the pressed button.
namespace ButtonCode {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2; // also: closed through the title bar
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
inline constexpr int NoToAll = 13;
inline constexpr int YesToAll = 14;
} // namespace ButtonCode

// Shows the Turkish message box modally, centred on the screen, and returns the code of the
// pressed button. Enter presses defaultButton; Escape presses "Vazgeç", else "Hayır", else "Tamam"
// (with none of them offered it closes the box like the title bar, returning 2).
int MesajVer(const QString &text, int kind, QMessageBox::StandardButtons buttons,
             QMessageBox::StandardButton defaultButton);

// A notice: one "Tamam" button; returns its code (1), or 2 when closed otherwise.
int showNotice(const QString &text, int kind);

// A question: "Evet" and "Hayır", kind confirmation; true only for "Evet".
bool askQuestion(const QString &text, bool defaultNo = false);

// The plain message box (not the Turkish dialog): an "OK" button, the given caption and icon.
void showPlainMessage(const QString &text, const QString &caption = QStringLiteral("Warning"),
                      QMessageBox::Icon icon = QMessageBox::Warning);

// Point size of the font every message box uses; 0 keeps the application's font.
// The main window sets it at start.
void setMessageFontPointSize(int pointSize);
int messageFontPointSize();
