/*
 * Records each dialog a caller would have shown and answers it from two queues, one of button
 * codes and one of file paths, each consumed first in, first out. The constructor installs the
 * single instance that active() hands to the dialog functions, and the destructor clears it again.
 */
#include "login/dialog_script.h"

#include <QtGlobal>

namespace {

DialogScript *installed = nullptr;

} // namespace

DialogScript::DialogScript()
{
    Q_ASSERT_X(!installed, "DialogScript", "only one script at a time");
    installed = this;
}

DialogScript::~DialogScript()
{
    installed = nullptr;
}

DialogScript *DialogScript::active()
{
    return installed;
}

void DialogScript::answerNext(int buttonCode)
{
    m_buttonAnswers.enqueue(buttonCode);
}

void DialogScript::answerNextFile(const QString &path)
{
    m_fileAnswers.enqueue(path);
}

int DialogScript::answerMessage(const ShownDialog &dialog)
{
    m_shown.append(dialog);
    if (m_buttonAnswers.isEmpty()) {
        qWarning("DialogScript: no answer queued for \"%s\"; answering as closed", qUtf8Printable(dialog.text));
        // 2 is ButtonCode::Cancel, the same code a real box returns when it is closed through its
        // title bar.
        return 2;
    }
    return m_buttonAnswers.dequeue();
}

void DialogScript::recordPlainMessage(const ShownDialog &dialog)
{
    m_shown.append(dialog);
}

QString DialogScript::answerFile(const ShownDialog &dialog)
{
    m_shown.append(dialog);
    if (m_fileAnswers.isEmpty()) {
        qWarning("DialogScript: no file queued for \"%s\"; answering as cancelled", qUtf8Printable(dialog.caption));
        return QString();
    }
    return m_fileAnswers.dequeue();
}
