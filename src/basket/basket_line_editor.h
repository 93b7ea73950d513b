#pragma once
#include "session/item_source.h"

#include <QtGlobal>

class BasketTab;
class MemTable;
class QWidget;
class Session;

// Adding an item to the server's basket or changing one of its lines: opens the add-to-basket
// dialog with the prices of the source row, checks the quantity, sends the line and reloads the
// basket. Everything runs on the user-interface thread, on the main connection.
class BasketLineEditor {
public:
    // The dialog opens over `dialogParent`; the basket tab holds the basket it changes.
    BasketLineEditor(Session &session, BasketTab &basket, QWidget *dialogParent);

    // Double-click on an item list: an item already in the basket opens its basket line,
    // any other item is added from `table`'s row with STOK_STOKNO = stokno.
    void openForItem(ItemSource source, MemTable &table, qint32 stokno);
    // Change of the basket line with this SIRANO (the basket tab calls it too).
    void openForBasketLine(qint32 sirano);

private:
    void addItem(ItemSource source, MemTable &table);
    void ensureBasketLoaded();
    void reloadBasket();

    Session &m_session;
    BasketTab &m_basket;
    QWidget *m_dialogParent;
};
