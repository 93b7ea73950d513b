/*
 * Builds one checkable menu action per offered grid column, in the header's visual order, and
 * routes each toggle to the caller's callback with the logical column index.
 */
#include "ui/grid/column_chooser.h"

#include "ui/grid/grid_model.h"

#include <QHeaderView>
#include <QMenu>

void fillColumnChooser(QMenu *menu, const GridModel &model, const QHeaderView &header,
                       const std::function<void(int column, bool shown)> &setShown)
{
    menu->setObjectName(QStringLiteral("gridColumnChooser"));
    menu->setTitle(QStringLiteral("Sütunlar"));
    // In the order the user sees the columns, not the design order.
    for (int visual = 0; visual < header.count(); ++visual) {
        // The visual position is mapped to the model column, which both the model and the callback
        // use.
        const int column = header.logicalIndex(visual);
        // Columns not offered get no item at all; hidden but offered ones appear unchecked.
        if (!model.column(column).offered)
            continue;
        QAction *action = menu->addAction(model.headerData(column, Qt::Horizontal).toString());
        action->setObjectName(model.column(column).name);
        action->setCheckable(true);
        action->setChecked(!header.isSectionHidden(column));
        // The column is captured by value, and the connection lives only as long as the menu.
        QObject::connect(action, &QAction::toggled, menu, [setShown, column](bool on) { setShown(column, on); });
    }
}
