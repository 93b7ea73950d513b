/*
 * Builds a message box with Turkish captions from a button table and a kind table, or hands the
 * same description to the installed DialogScript instead. MesajVer maps its kind to a title and
 * icon. execMessageBox adds the offered buttons in table order, picks the default button, tab
 * order and Escape choice, and maps the clicked button back to its code. Every entry point runs
 * through runOnGuiThread, so a worker waits for the answer. The font size is a process-wide
 * atomic, read each time a box is built.
 */
#include "login/message_dialog.h"

#include "login/dialog_script.h"
#include "login/gui_thread.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <atomic>
#include <iterator>
#include <vector>

namespace {

// 0 means not set; only a positive value changes a box's font.
std::atomic<int> messageFontSize{0};

struct ButtonEntry {
    QMessageBox::StandardButton button;
    const char16_t *caption;
    int code; // 0: the button does not close the box
};

// In the order the box lays them out, left to right.
const ButtonEntry buttonTable[] = {
    {QMessageBox::Yes, u"Evet", ButtonCode::Yes},
    {QMessageBox::No, u"Hayır", ButtonCode::No},
    {QMessageBox::Ok, u"Tamam", ButtonCode::Ok},
    {QMessageBox::Cancel, u"Vazgeç", ButtonCode::Cancel},
    {QMessageBox::Abort, u"İptal", ButtonCode::Abort},
    {QMessageBox::Retry, u"Tekrar", ButtonCode::Retry},
    {QMessageBox::Ignore, u"Atla", ButtonCode::Ignore},
    {QMessageBox::NoToAll, u"Tümüne Hayır", ButtonCode::NoToAll},
    {QMessageBox::YesToAll, u"Tümüne Evet", ButtonCode::YesToAll},
    {QMessageBox::Help, u"Yardım", 0},
};

struct KindEntry {
    const char16_t *caption;
    QMessageBox::Icon icon;
};

// Indexed by MessageKind: 0 warning, 1 error, 2 information, 3 confirmation.
const KindEntry kindTable[] = {
    {u"Uyarı", QMessageBox::Warning},
    {u"Hata", QMessageBox::Critical},
    {u"Bilgi", QMessageBox::Information},
    {u"Soru", QMessageBox::Question},
};

bool knownKind(int kind)
{
    // A kind outside 0..3 gets an empty caption and no icon, and does not beep in execMessageBox.
    return kind >= 0 && kind < static_cast<int>(std::size(kindTable));
}

QString kindCaption(int kind)
{
    return knownKind(kind) ? QString::fromUtf16(kindTable[kind].caption) : QString();
}

QMessageBox::Icon kindIcon(int kind)
{
    return knownKind(kind) ? kindTable[kind].icon : QMessageBox::NoIcon;
}

// The requested buttons that the table knows; a box always has at least "Tamam".
QMessageBox::StandardButtons offeredButtons(QMessageBox::StandardButtons requested)
{
    QMessageBox::StandardButtons known;
    for (const ButtonEntry &entry : buttonTable)
        known |= entry.button;
    // Bits for buttons missing from the table are dropped. For example, Save | Yes leaves Yes
    // alone, while Save alone leaves nothing, so the box falls back to Tamam.
    requested &= known;
    return requested ? requested : QMessageBox::StandardButtons(QMessageBox::Ok);
}

struct OfferedButton {
    QPushButton *button;
    QMessageBox::StandardButton standard;
    int code;
};

// QMessageBox with the program's font, and Escape and the title bar told apart from the buttons.
// Having no parent, it opens centred on the screen.
class MessageBox final : public QMessageBox {
public:
    MessageBox(const QString &caption, const QString &text, QMessageBox::Icon icon)
    {
        setWindowTitle(caption);
        setTextFormat(Qt::PlainText);
        // QMessageBox wraps the text by itself once it is wider than the box may grow.
        // Callers break lines the Windows way.
        setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        setIcon(icon);
        if (const int size = messageFontSize.load(); size > 0) {
            QFont messageFont = font();
            messageFont.setPointSize(size);
            setFont(messageFont);
        }
    }

    void setEscapeChoice(QAbstractButton *button) { m_escapeChoice = button; }
    bool closedWithoutButton() const { return m_closedWithoutButton; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            // Escape presses the chosen button so that its code is returned; without one, the box
            // closes and reports Cancel through closedWithoutButton.
            event->accept();
            if (m_escapeChoice)
                m_escapeChoice->click();
            else
                close();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent *event) override
    {
        // QMessageBox would treat the title bar like Escape; here it has its own answer.
        m_closedWithoutButton = true;
        QDialog::closeEvent(event);
    }

private:
    QAbstractButton *m_escapeChoice = nullptr;
    bool m_closedWithoutButton = false;
};

QAbstractButton *escapeChoice(const std::vector<OfferedButton> &offered)
{
    // Escape prefers Vazgeç, then Hayır, then Tamam; a box offering only Evet has no Escape
    // button.
    for (QMessageBox::StandardButton wanted : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
        for (const OfferedButton &entry : offered) {
            if (entry.standard == wanted)
                return entry.button;
        }
    }
    return nullptr;
}

int execMessageBox(const ShownDialog &dialog)
{
    MessageBox box(dialog.caption, dialog.text, dialog.icon);

    // Every button takes the same role so that the box keeps the table's order on every platform.
    std::vector<OfferedButton> offered;
    QPushButton *defaultButton = nullptr;
    const QMessageBox::StandardButtons buttons = offeredButtons(dialog.buttons);
    for (const ButtonEntry &entry : buttonTable) {
        if (!buttons.testFlag(entry.button))
            continue;
        QPushButton *button = box.addButton(QString::fromUtf16(entry.caption), QMessageBox::ActionRole);
        // There is no help to show: the help button must not close the box either.
        if (entry.code == 0)
            button->blockSignals(true);
        if (entry.button == dialog.defaultButton)
            defaultButton = button;
        offered.push_back({button, entry.button, entry.code});
    }
    // offered is never empty here, because offeredButtons falls back to Ok. A defaultButton that
    // is not offered falls back to the leftmost button, for example Evet for Yes | No.
    if (!defaultButton)
        defaultButton = offered.front().button;

    box.setDefaultButton(defaultButton);
    // Tab moves from the default button through the rest in table order: for Evet and Hayır with
    // Hayır as default, the order is Hayır, then Evet.
    QWidget *previous = defaultButton;
    for (const OfferedButton &entry : offered) {
        if (entry.button == defaultButton)
            continue;
        QWidget::setTabOrder(previous, entry.button);
        previous = entry.button;
    }
    box.setEscapeChoice(escapeChoice(offered));

    // Only the four known kinds beep; showPlainMessage never does.
    if (knownKind(dialog.kind))
        QApplication::beep();
    box.exec();

    // A title-bar close, or a click that matches no offered entry, returns Cancel (2).
    if (!box.closedWithoutButton()) {
        for (const OfferedButton &entry : offered) {
            if (entry.button == box.clickedButton())
                return entry.code;
        }
    }
    return ButtonCode::Cancel;
}

} // namespace

void setMessageFontPointSize(int pointSize)
{
    // The atomic lets any thread set or read the size.
    messageFontSize.store(pointSize);
}

int messageFontPointSize()
{
    return messageFontSize.load();
}

int MesajVer(const QString &text, int kind, QMessageBox::StandardButtons buttons,
             QMessageBox::StandardButton defaultButton)
{
    return runOnGuiThread([&] {
        // The description is built before the script check, so a script records exactly what the
        // real box would have shown.
        ShownDialog dialog;
        dialog.text = text;
        dialog.caption = kindCaption(kind);
        dialog.kind = kind;
        dialog.icon = kindIcon(kind);
        dialog.buttons = buttons;
        dialog.defaultButton = defaultButton;
        if (DialogScript *script = DialogScript::active())
            return script->answerMessage(dialog);
        return execMessageBox(dialog);
    });
}

int showNotice(const QString &text, int kind)
{
    return MesajVer(text, kind, QMessageBox::Ok, QMessageBox::Ok);
}

bool askQuestion(const QString &text, bool defaultNo)
{
    // Any other answer gives false, including a title-bar close and Escape, which presses Hayır.
    return MesajVer(text, MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::No,
                    defaultNo ? QMessageBox::No : QMessageBox::Yes)
        == ButtonCode::Yes;
}

void showPlainMessage(const QString &text, const QString &caption, QMessageBox::Icon icon)
{
    runOnGuiThread([&] {
        ShownDialog dialog;
        dialog.type = ShownDialog::Type::PlainMessage;
        dialog.text = text;
        dialog.caption = caption;
        dialog.icon = icon;
        dialog.buttons = QMessageBox::Ok;
        dialog.defaultButton = QMessageBox::Ok;
        if (DialogScript *script = DialogScript::active()) {
            // Nothing is dequeued here, so queued button answers stay for the next MesajVer.
            script->recordPlainMessage(dialog);
            return;
        }
        // The same MessageBox class applies the font size and title-bar handling; with no Escape
        // choice set, Escape simply closes the box.
        MessageBox box(caption, text, icon);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    });
}
