/*
 * begin and end bracket one background load. begin refuses while a load is running, then shows the
 * busy indicator and disables and freezes the grid. end undoes this in reverse order and shows the
 * connection notice on failure.
 */
#include "ui/tab_load.h"

#include "login/message_dialog.h"
#include "ui/busy_indicator.h"
#include "ui/grid/data_grid.h"

bool TabLoad::begin(bool detach)
{
    if (m_running)
        return false;
    m_running = true;
    m_busy->show();
    m_grid->setEnabled(false);
    if (detach)
        m_grid->detach();
    m_grid->setUpdatesEnabled(false);
    return true;
}

void TabLoad::end(bool failed)
{
    m_grid->setUpdatesEnabled(true);
    m_grid->setEnabled(true);
    m_busy->hide();
    m_running = false;
    if (failed)
        showNotice(QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"), MessageKind::Error);
}
