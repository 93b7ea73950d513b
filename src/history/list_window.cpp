/*
 * Builds the standard body of a list window into a given dialog: a vertical layout with a grid of
 * the given columns above a right-aligned row holding an Excel export button and a close button.
 * The caller gets the grid back to bind its table, and the dialog owns every widget through the
 * layouts.
 */
#include "history/list_window.h"

#include "ui/grid/data_grid.h"
#include "ui/grid/grid_save_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace history {

DataGrid *buildListWindow(QDialog &window, const GridColumns &columns)
{
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *grid = new DataGrid;
    grid->setObjectName(QStringLiteral("cxGridDBTableView1"));
    grid->setColumns(columns);
    grid->setRowHeight(40);
    grid->setHeaderHeight(40);
    // Shares the width by weight on a wide screen, fits the contents on a narrow one (no cut captions).
    grid->setWeightedSizingOnResize(true);
    layout->addWidget(grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *excel = new QPushButton(QStringLiteral("Excel Kaydet"));
    excel->setObjectName(QStringLiteral("Button2"));
    auto *close = new QPushButton(QStringLiteral("Kapat"));
    close->setObjectName(QStringLiteral("Button1"));
    for (QPushButton *b : {excel, close}) {
        b->setMinimumSize(110, 36);
        // With auto-default off, pressing Enter in the grid does not press whichever button last
        // had the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, &window, &QDialog::accept);
    QObject::connect(excel, &QPushButton::clicked, &window,
                     [grid, &window] { saveToExcelWithDialog(*grid, &window); });
    return grid;
}

} // namespace history
