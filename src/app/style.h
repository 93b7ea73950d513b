#pragma once

class QApplication;

// The program's look: the Fusion style with a light blue palette, the default font
// (Tahoma 13 px bold, or a sans-serif stand-in where Tahoma is missing) and the style sheet app.qss.
void applyApplicationStyle(QApplication &app);

// Registers the pictures and the style sheet compiled into the program (idempotent). The
// windows call it, so they find their pictures without the program start having run.
void loadAppResources();
