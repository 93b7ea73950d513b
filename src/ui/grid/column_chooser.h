#pragma once
#include <functional>

class GridModel;
class QHeaderView;
class QMenu;

// Fills the quick column chooser: one check item per column offered to the user, checked while
// the column is shown; toggling an item calls setShown.
void fillColumnChooser(QMenu *menu, const GridModel &model, const QHeaderView &header,
                       const std::function<void(int column, bool shown)> &setShown);
