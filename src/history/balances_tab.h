#pragma once
#include <QObject>
#include <QPointer>

class Session;
class TabHost;
class Tbakiyesiparisler;
class QWidget;

// The tab "Bakiyeler" (sTabbakiyeler): the balances window embedded without frame, made and loaded
// each time the tab is shown and destroyed when it is hidden.
class BalancesTab : public QObject {
    Q_OBJECT
public:
    BalancesTab(Session &session, TabHost &tabs, QWidget *sheet);
    ~BalancesTab() override;

    void sTabbakiyelerShow();
    void sTabbakiyelerHide();
    // The embedded window while the tab is shown; null otherwise.
    Tbakiyesiparisler *benimbakiyesiparisler() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Session &m_session;
    QWidget *m_sheet;
    QPointer<Tbakiyesiparisler> m_window;
};
