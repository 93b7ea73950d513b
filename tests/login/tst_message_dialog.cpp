// The real message box, driven headless: captions, buttons, keys and codes; and the script seam.

#include "login/dialog_script.h"
#include "login/file_dialogs.h"
#include "login/message_dialog.h"
#include "support/modal_driver.h"

#include <QAbstractButton>
#include <QScreen>
#include <QTest>
#include <QThread>

#include <algorithm>

namespace {

// Sorts the buttons by x position so the captions come back in on-screen order rather than in the
// order buttons() returns them; std::sort is not stable, so two buttons at the same x would have
// no fixed order.
QStringList captionsLeftToRight(const QMessageBox *box)
{
    QList<QAbstractButton *> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](const QAbstractButton *a, const QAbstractButton *b) { return a->x() < b->x(); });
    QStringList captions;
    for (const QAbstractButton *button : buttons)
        captions.append(button->text());
    return captions;
}

// Returns an empty string both when nothing has focus and when the focused widget is not a button,
// so a test can tell these cases apart from a real caption.
QString focusedCaption()
{
    const auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    return button ? button->text() : QString();
}

// The key goes to the focused widget, as a real keystroke would; when nothing has focus no key is
// sent at all, and the box stays open.
void press(Qt::Key key)
{
    if (QWidget *focused = QApplication::focusWidget())
        QTest::keyClick(focused, key);
}

} // namespace

// In every slot a ModalDriver callback receives the open QMessageBox, copies what it sees into
// locals captured by reference and then ends the box with a key or a call; the assertions run only
// after the showing function has returned.
class MessageDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Sets the message font size to 15 points before showing, then checks from inside the box that
    // a Warning notice has a single Tamam button, that this button holds the focus, that the box
    // uses that point size and that it is centred on its screen's available area.
    void notice()
    {
        setMessageFontPointSize(15);
        QStringList captions;
        QString focused;
        int pointSize = 0;
        QPoint offCentre;
        // The locals are captured by reference because the callback runs while showNotice is still
        // blocked in the modal loop; they are read only after it returns.
        const ModalDriver<> driver([&](QMessageBox *box) {
            captions = captionsLeftToRight(box);
            focused = focusedCaption();
            pointSize = box->font().pointSize();
            // This is the offset of the frame's centre from the centre of the available area; an
            // offset of (1,0) passes the check below, while (1,1) has a Manhattan length of 2 and
            // fails.
            offCentre = box->frameGeometry().center() - box->screen()->availableGeometry().center();
            press(Qt::Key_Return);
        });

        QCOMPARE(showNotice(QStringLiteral("Kayıt bulunamadı. Lütfen arama metnini değiştirip yeniden deneyiniz."),
                            MessageKind::Warning),
                 ButtonCode::Ok);
        // acted() confirms the callback ran at all; otherwise the comparisons below would only see
        // the initial empty values.
        QVERIFY(driver.acted());
        QCOMPARE(captions, QStringList{QStringLiteral("Tamam")});
        QCOMPARE(focused, QStringLiteral("Tamam"));
        QCOMPARE(pointSize, 15);
        // On failure the message prints the offset as x,y.
        QVERIFY2(offCentre.manhattanLength() <= 1, qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    }

    // Maps each MessageKind to its window title and QMessageBox icon; kind and icon are stored as
    // int columns.
    void captionAndIconByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");

        QTest::newRow("warning") << MessageKind::Warning << QStringLiteral("Uyarı") << int(QMessageBox::Warning);
        QTest::newRow("error") << MessageKind::Error << QStringLiteral("Hata") << int(QMessageBox::Critical);
        QTest::newRow("information") << MessageKind::Information << QStringLiteral("Bilgi")
                                     << int(QMessageBox::Information);
        QTest::newRow("confirmation") << MessageKind::Confirmation << QStringLiteral("Soru")
                                      << int(QMessageBox::Question);
    }

    // Only the title and icon vary by row: every kind, Confirmation included, answers Ok to Return
    // when shown through showNotice.
    void captionAndIconByKind()
    {
        QFETCH(int, kind);
        QString caption;
        int icon = -1;
        const ModalDriver<> driver([&](QMessageBox *box) {
            caption = box->windowTitle();
            icon = box->icon();
            press(Qt::Key_Return);
        });

        QCOMPARE(showNotice(QStringLiteral("Metin"), kind), ButtonCode::Ok);
        QTEST(caption, "caption");
        QTEST(icon, "icon");
    }

    // Enter presses the default button, which has the focus; Escape picks Vazgeç, Hayır, Tamam
    // in that order; the title bar answers 2.
    void keysAndClosing_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("expected");

        // The button sets are kept as plain int flag values to fit the int columns; keysAndClosing
        // converts them back into StandardButtons.
        const int yesNo = QMessageBox::Yes | QMessageBox::No;
        const int yesNoCancel = yesNo | QMessageBox::Cancel;
        const QString evet = QStringLiteral("Evet");
        const QString hayir = QStringLiteral("Hayır");
        const QString enter = QStringLiteral("enter");
        const QString escape = QStringLiteral("escape");
        // Columns per row: the buttons asked for, the default, the action, the caption that should
        // hold the focus when the box opens, and the code expected back.
        QTest::newRow("question, Enter on Evet") << yesNo << int(QMessageBox::Yes) << enter << evet << ButtonCode::Yes;
        QTest::newRow("question, Enter on Hayır") << yesNo << int(QMessageBox::No) << enter << hayir << ButtonCode::No;
        // Evet has the focus, yet Escape picks Hayır and so returns No.
        QTest::newRow("question, Escape") << yesNo << int(QMessageBox::Yes) << escape << evet << ButtonCode::No;
        // Closing through the window and calling reject() both give Cancel, even though no Cancel
        // button was asked for.
        QTest::newRow("question, title bar") << yesNo << int(QMessageBox::Yes) << QStringLiteral("close") << evet
                                             << ButtonCode::Cancel;
        QTest::newRow("question, rejected") << yesNo << int(QMessageBox::Yes) << QStringLiteral("reject") << evet
                                            << ButtonCode::Cancel;
        QTest::newRow("Escape prefers Vazgeç") << yesNoCancel << int(QMessageBox::Yes) << escape << evet
                                               << ButtonCode::Cancel;
        QTest::newRow("Escape on a notice") << int(QMessageBox::Ok) << int(QMessageBox::Ok) << escape
                                            << QStringLiteral("Tamam") << ButtonCode::Ok;
        // Save is not among the buttons the dialog handles: the box shows Tamam in its place,
        // Tamam takes the focus, and Enter returns Ok.
        QTest::newRow("unknown buttons give Tamam") << int(QMessageBox::Save) << int(QMessageBox::Save) << enter
                                                   << QStringLiteral("Tamam") << ButtonCode::Ok;
        // Retry and Ignore offer no way out, so Escape simply closes the box and the result is
        // Cancel; the focus sits on Tekrar, the caption of the Retry default.
        QTest::newRow("Escape without a way out closes")
            << int(QMessageBox::Retry | QMessageBox::Ignore) << int(QMessageBox::Retry) << escape
            << QStringLiteral("Tekrar") << ButtonCode::Cancel;
    }

    // Runs the row's action inside the callback and requires the box to be hidden right
    // afterwards, so the action on its own must end the dialog.
    void keysAndClosing()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(QString, action);
        QString focused;
        bool closedByAction = false;
        const ModalDriver<> driver([&](QMessageBox *box) {
            focused = focusedCaption();
            if (action == QLatin1String("enter"))
                press(Qt::Key_Return);
            else if (action == QLatin1String("escape"))
                press(Qt::Key_Escape);
            else if (action == QLatin1String("close"))
                box->close();
            else
                box->reject();
            // Read immediately after the action, before the modal loop returns.
            closedByAction = !box->isVisible();
        });

        // MesajVer receives the raw buttons and default from the row and returns an int code,
        // which is compared with the ButtonCode constants.
        const int code = MesajVer(QStringLiteral("Sepetten silinsin mi ?"), MessageKind::Confirmation,
                                  QMessageBox::StandardButtons(buttons),
                                  QMessageBox::StandardButton(defaultButton));
        QVERIFY(closedByAction);
        QTEST(focused, "focused");
        QTEST(code, "expected");
    }

    // Asks for ten buttons with Retry as the default. It checks that the captions follow a fixed
    // order that does not follow the default, that Tab from the default reaches Evet, that
    // clicking Yardım leaves the box open, and that Escape then returns Cancel because Vazgeç is
    // present.
    void allButtonsInTableOrderHelpStaysOpen()
    {
        QStringList captions;
        bool openAfterHelp = false;
        QString focusedAfterTab;
        const ModalDriver<> driver([&](QMessageBox *box) {
            captions = captionsLeftToRight(box);
            // The default comes first in the keyboard order: Tab leads on to the next one.
            press(Qt::Key_Tab);
            focusedAfterTab = focusedCaption();
            // Help is found by its caption, and clicking it must not close the box, which
            // openAfterHelp then shows.
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QStringLiteral("Yardım"))
                    button->click();
            }
            openAfterHelp = box->isVisible();
            press(Qt::Key_Escape);
        });

        const int code = MesajVer(QStringLiteral("Hepsi"), MessageKind::Warning,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel
                                      | QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore
                                      | QMessageBox::NoToAll | QMessageBox::YesToAll | QMessageBox::Help,
                                  QMessageBox::Retry);
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("Evet"), QStringLiteral("Hayır"), QStringLiteral("Tamam"),
                              QStringLiteral("Vazgeç"), QStringLiteral("İptal"), QStringLiteral("Tekrar"),
                              QStringLiteral("Atla"), QStringLiteral("Tümüne Hayır"), QStringLiteral("Tümüne Evet"),
                              QStringLiteral("Yardım")}));
        QCOMPARE(focusedAfterTab, QStringLiteral("Evet"));
        QVERIFY(openAfterHelp);
        QCOMPARE(code, ButtonCode::Cancel);
    }

    // With only a text, showPlainMessage shows Qt's own strings rather than the Turkish ones: the
    // title "Warning", one OK button and a warning icon.
    void plainMessage()
    {
        QString caption;
        QStringList captions;
        int icon = -1;
        const ModalDriver<> driver([&](QMessageBox *box) {
            caption = box->windowTitle();
            captions = captionsLeftToRight(box);
            icon = box->icon();
            press(Qt::Key_Return);
        });

        showPlainMessage(QStringLiteral("Lütfen kullanıcı adını giriniz !"));
        QVERIFY(driver.acted());
        QCOMPARE(caption, QStringLiteral("Warning"));
        QCOMPARE(captions.size(), 1);
        // The ampersand is removed first so that a mnemonic marker in the caption, such as "&OK",
        // still compares equal.
        QCOMPARE(captions.first().remove(QLatin1Char('&')), QStringLiteral("OK"));
        QCOMPARE(icon, int(QMessageBox::Warning));
    }

    // A worker's dialog is shown by the user-interface thread while the worker waits.
    void dialogFromWorkerThread()
    {
        // Set by the callback on the main thread and read only after the worker has finished.
        QThread *boxThread = nullptr;
        const ModalDriver<> driver([&](QMessageBox *box) {
            boxThread = box->thread();
            press(Qt::Key_Return);
        });
        int code = 0;
        // The worker calls showNotice from its own thread and stays blocked there until the box is
        // answered; code is written by the worker and read only after isFinished.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            code = showNotice(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"), MessageKind::Error);
        }));
        worker->start();
        // QTRY_VERIFY keeps the main thread's event loop running while it polls; that loop must
        // show the box and run the driver, so blocking here on wait() would never let the worker
        // finish.
        QTRY_VERIFY(worker->isFinished());
        QCOMPARE(boxThread, QThread::currentThread());
        QCOMPARE(code, ButtonCode::Ok);
    }

    // While the DialogScript exists, dialogs are answered from its queues and recorded instead of
    // shown, with separate queues for message answers and for file names. When the message queue
    // is empty, showNotice logs "no answer queued" and returns Cancel; when the file queue is
    // empty, a file dialog logs "no file queued" and returns an empty path.
    void scriptRecordsAndAnswers()
    {
        DialogScript script;
        script.answerNext(ButtonCode::No);
        script.answerNextFile(QStringLiteral("/tmp/sepet.xlsx"));

        // The queued No makes askQuestion return false; the record below shows that
        // askQuestion(text, true) asks a Confirmation with Yes and No, where No is the default.
        QVERIFY(!askQuestion(QStringLiteral("Sepeti Silmek İstiyor musunuz ?"), true));
        showPlainMessage(QStringLiteral("Fiyat Değiştirildi !"), QStringLiteral("Bilgi"), QMessageBox::Information);
        QCOMPARE(getSaveFileName(nullptr, QStringLiteral("Kaydet"), QStringLiteral("/tmp"), QStringLiteral("Excel|*.xls*")),
                 QStringLiteral("/tmp/sepet.xlsx"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no answer queued")));
        QCOMPARE(showNotice(QStringLiteral("Bakiye Değiştirildi !"), MessageKind::Information), ButtonCode::Cancel);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no file queued")));
        QCOMPARE(getOpenFileName(nullptr, QStringLiteral("Aç"), QString(), QString()), QString());

        // shown() keeps all five calls in call order, file dialogs included, each tagged with its
        // type; fields that do not apply to a type are left unchecked.
        const QList<ShownDialog> &shown = script.shown();
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown[0].type, ShownDialog::Type::Message);
        QCOMPARE(shown[0].text, QStringLiteral("Sepeti Silmek İstiyor musunuz ?"));
        QCOMPARE(shown[0].caption, QStringLiteral("Soru"));
        QCOMPARE(shown[0].kind, MessageKind::Confirmation);
        QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(shown[0].defaultButton, QMessageBox::No);
        QCOMPARE(shown[1].type, ShownDialog::Type::PlainMessage);
        QCOMPARE(shown[1].caption, QStringLiteral("Bilgi"));
        QCOMPARE(shown[1].icon, QMessageBox::Information);
        QCOMPARE(shown[2].type, ShownDialog::Type::SaveFile);
        QCOMPARE(shown[2].filter, QStringLiteral("Excel|*.xls*"));
        QCOMPARE(shown[2].folder, QStringLiteral("/tmp"));
        // showNotice with Information is recorded with the caption Bilgi and a lone Ok button.
        QCOMPARE(shown[3].caption, QStringLiteral("Bilgi"));
        QCOMPARE(shown[3].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(shown[4].type, ShownDialog::Type::OpenFile);
    }

    // toQtFileFilter turns "description|pattern" pairs into Qt's "description (patterns)" entries
    // joined by ";;", turning semicolons inside a pattern list into spaces; a filter already in Qt
    // form comes back unchanged.
    void fileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");

        QTest::newRow("description and pattern") << QStringLiteral("Excel|*.xls*") << QStringLiteral("Excel (*.xls*)");
        QTest::newRow("several, with pattern lists") << QStringLiteral("Excel|*.xls*|Metin|*.txt;*.csv")
                                                     << QStringLiteral("Excel (*.xls*);;Metin (*.txt *.csv)");
        QTest::newRow("already in Qt form") << QStringLiteral("PDF (*.pdf)") << QStringLiteral("PDF (*.pdf)");
    }

    void fileFilter()
    {
        QFETCH(QString, filter);
        QTEST(toQtFileFilter(filter), "expected");
    }
};

// QTEST_MAIN provides the application object and event loop that the modal boxes need.
QTEST_MAIN(MessageDialogTest)
#include "tst_message_dialog.moc"
