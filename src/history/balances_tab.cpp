/*
 * Embeds the balances window in its tab page while the page is shown and deletes it when the page
 * is hidden, when another page comes to the front, or when this object is destroyed. Because of
 * that, each showing after a hide builds the window anew and loads the balances again.
 */
#include "history/balances_tab.h"

#include "history/balances_window.h"
#include "history/order_footer_panel.h"
#include "session/session.h"
#include "session/tab_host.h"

#include <QEvent>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>

BalancesTab::BalancesTab(Session &session, TabHost &tabs, QWidget *sheet) : m_session(session), m_sheet(sheet)
{
    tabs.whenShown(m_sheet, this, [this] { sTabbakiyelerShow(); });
    // Another tab brought to the front hides this one, whether or not the window is on screen.
    if (auto *pages = qobject_cast<QStackedWidget *>(m_sheet->parentWidget()))
        connect(pages, &QStackedWidget::currentChanged, this, [this, pages] {
            if (pages->currentWidget() != m_sheet)
                sTabbakiyelerHide();
        });
    m_sheet->installEventFilter(this);
}

BalancesTab::~BalancesTab()
{
    sTabbakiyelerHide();
}

Tbakiyesiparisler *BalancesTab::benimbakiyesiparisler() const
{
    return m_window.data();
}

void BalancesTab::sTabbakiyelerShow()
{
    // Already showing: no second window and no reload.
    if (m_window)
        return;
    auto *window = new Tbakiyesiparisler(m_session, m_session.sbilgi.CARINO, history::LinePlace::BalancesTab, m_sheet);
    // Qt::Widget makes the window a child inside the page's layout instead of a top-level window,
    // and its Button1 is hidden there.
    window->setWindowFlags(Qt::Widget);
    window->panel->Button1->hide();
    m_sheet->layout()->addWidget(window);
    m_window = window;
    window->show();
    // The balances are loaded after the window is on screen.
    window->BakiyeAlalim();
}

void BalancesTab::sTabbakiyelerHide()
{
    // Deleting a null pointer does nothing, so this can run when no window exists.
    delete m_window.data();
}

bool BalancesTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sheet && event->type() == QEvent::Hide)
        sTabbakiyelerHide();
    return QObject::eventFilter(watched, event);
}
