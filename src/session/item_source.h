#pragma once

// Which list an item was chosen in; the basket fills its add-to-basket dialog from each its own way.
// The lists and the basket only share this name: the main window wires one to the other.
enum class ItemSource { StockList, NewItems, Campaign };
