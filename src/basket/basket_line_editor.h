#pragma once
#include <QtGlobal>

class MemTable;
class TForm1;

// Which list an item was chosen in; each fills the add-to-basket dialog its own way.
enum class ItemSource { StockList, NewItems, Campaign };

// Adding an item to the server's basket or changing one of its lines: opens the add-to-basket
// dialog with the prices of the source row, checks the quantity, sends the line and reloads the
// basket. Everything runs on the user-interface thread, on the main connection.
class BasketLineEditor {
public:
    explicit BasketLineEditor(TForm1 &form);

    // Double-click on an item list: an item already in the basket opens its basket line,
    // any other item is added from `table`'s row with STOK_STOKNO = stokno.
    void openForItem(ItemSource source, MemTable &table, qint32 stokno);
    // Change of the basket line with this SIRANO (the basket tab calls it too).
    void openForBasketLine(qint32 sirano);

private:
    void addItem(ItemSource source, MemTable &table);
    void ensureBasketLoaded();
    void reloadBasket();

    TForm1 &m_form;
};
