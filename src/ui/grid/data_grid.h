#pragma once
#include "ui/grid/grid_columns.h"

#include <QFrame>

class GridFooter;
class GridModel;
class GridView;
class MemTable;
class QMenu;
class QScrollBar;

// THE grid of every list of the program: a read-only table view of a MemTable, configured by a
// column table. Whole rows are selected; every column header has a filter button; typing
// searches the focused column; the header's context menu and its corner button offer the column
// chooser; a footer row shows counts and sums under their columns.
//
// Loading: detach() (and disable the grid) before a background task fills the table, then
// setTable() again in the completion; the grid never reads a table while it is detached.
class DataGrid : public QFrame {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setColumns(const GridColumns &columns);
    const GridColumns &columns() const;
    int columnIndex(QStringView name) const;   // by column name, else by field; -1 when absent
    void setColumnShown(int column, bool shown);
    bool isColumnShown(int column) const;
    void setColumnOffered(int column, bool offered);

    void setTable(MemTable *table);
    void detach();
    MemTable *table() const;

    // The table row of the focused grid row (-1 when none); it is also the table's cursor.
    qsizetype currentTableRow() const;
    void setCurrentTableRow(qsizetype row);

    void showFilterPopup(int column);
    void clearFilters();
    QMenu *createColumnChooser(QWidget *parent);

    // Weighted sizing: on a screen wider than 1152 px every column gets weight x u, with
    // u = trunc((grid width - 30) / sum of all weights, hidden columns included); otherwise
    // bestFit(). Skipped while the grid is disabled (it is being loaded).
    void applyWeightedSizing(int screenWidth);
    static int weightUnit(int gridWidth, int weightSum);
    void setWeightedSizingOnResize(bool on) { m_weightedOnResize = on; }
    void bestFit();   // shown columns fitted to header and (sampled) rows
    // The shown columns widened (and, when `narrow`, narrowed) in proportion until they fill the
    // view, room kept for the vertical scroll bar; `restColumn` takes what the rounding leaves.
    void fillViewWidth(int restColumn, bool narrow);
    // Fitted to their contents, then filling the view, on every resize and on fitToView();
    // fitToView() does nothing until a rest column is set.
    void setFitToViewOnResize(QStringView restColumn) { m_fitRestColumn = columnIndex(restColumn); }
    void fitToView();
    // However a column is sized (weights, a window's own widths, the user's mouse), it keeps its
    // whole caption, wrapped where the header is tall enough, and a date column its whole date.
    int minimumColumnWidth(int column) const;

    void setLook(GridLook look);
    GridLook look() const { return m_look; }
    void setRowHeight(int pixels);
    void setHeaderHeight(int pixels);

    // "Excel Kaydet" without the dialog (grid_save_dialog.h adds it): see grid_export.h.
    bool exportToXlsx(const QString &path, QString *reason = nullptr, const QString &sheetName = {}) const;

    // A list has two names, its grid container's and its table view's: the grid carries the one
    // its window's code uses, this view the other.
    GridView *view() const { return m_view; }
    GridModel *model() const { return m_model; }
    GridFooter *footer() const { return m_footer; }

signals:
    void rowActivated(qsizetype tableRow);
    void currentTableRowChanged(qsizetype tableRow);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void currentChanged(const QModelIndex &current);
    void restoreCurrent();
    bool keepsMinimumWidth(int column) const;
    void columnResized(int column);
    void scheduleMinimumWidths();
    void applyMinimumWidths();

    GridModel *m_model;
    GridView *m_view;
    GridFooter *m_footer;
    QScrollBar *m_scrollBar;
    GridLook m_look = GridLook::Whiteprint;
    bool m_weightedOnResize = false;
    int m_fitRestColumn = -1;
    qsizetype m_keptRow = -1;
    int m_keptColumn = -1;
    bool m_minimumWidthsPending = false;
};
