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
    buttonAnswers_.enqueue(buttonCode);
}

void DialogScript::answerNextFile(const QString &path)
{
    fileAnswers_.enqueue(path);
}

int DialogScript::answerMessage(const ShownDialog &dialog)
{
    shown_.append(dialog);
    if (buttonAnswers_.isEmpty()) {
        qWarning("DialogScript: no answer queued for \"%s\"; answering as closed", qUtf8Printable(dialog.text));
        return 2;
    }
    return buttonAnswers_.dequeue();
}

void DialogScript::recordPlainMessage(const ShownDialog &dialog)
{
    shown_.append(dialog);
}

QString DialogScript::answerFile(const ShownDialog &dialog)
{
    shown_.append(dialog);
    if (fileAnswers_.isEmpty()) {
        qWarning("DialogScript: no file queued for \"%s\"; answering as cancelled", qUtf8Printable(dialog.caption));
        return QString();
    }
    return fileAnswers_.dequeue();
}
