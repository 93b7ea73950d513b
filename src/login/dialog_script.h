#pragma once

// The test seam of the program's dialogs: while a DialogScript is alive, MesajVer, the plain
// message box and the file dialogs show nothing; each is recorded and answered from the script.

#include <QList>
#include <QMessageBox>
#include <QQueue>
#include <QString>

// What a dialog would have shown.
struct ShownDialog {
    enum class Type { Message, PlainMessage, OpenFile, SaveFile };

    Type type = Type::Message;
    QString text;    // the message; empty for file dialogs
    QString caption; // window title
    int kind = -1;   // MesajVer's kind; -1 for the other dialogs
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString folder; // file dialogs: the starting folder
    QString filter; // file dialogs: the filter as the caller wrote it
};

// One script at a time, used on the user-interface thread (dialogs from workers are handed
// there first). A message without a queued answer is answered as closed through its title bar
// (code 2) and a file dialog without one as cancelled (empty path), with a warning in the test
// log. The plain message box has only "OK" and takes no answer.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    // The button code (1 OK, 6 yes, 7 no, ...) that answers the next MesajVer.
    void answerNext(int buttonCode);
    // The path that answers the next file dialog; empty means cancelled.
    void answerNextFile(const QString &path);

    const QList<ShownDialog> &shown() const { return m_shown; }
    void clearShown() { m_shown.clear(); }

    // For the dialog functions: the installed script, or nullptr when dialogs are real.
    static DialogScript *active();
    int answerMessage(const ShownDialog &dialog);
    void recordPlainMessage(const ShownDialog &dialog);
    QString answerFile(const ShownDialog &dialog);

private:
    QList<ShownDialog> m_shown;
    QQueue<int> m_buttonAnswers;
    QQueue<QString> m_fileAnswers;
};
