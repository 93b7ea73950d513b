#pragma once
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStyleOptionViewItem>
#include <QVariant>
#include <functional>
#include <vector>

class MemTable;
class QPainter;

// The column table a window hands to its DataGrid: one entry per column, in design order.
// A window never builds a grid of its own; it describes its columns here.

enum class CellKind {
    Text,       // the cell's text (numbers through the column's pattern or the table's display format)
    IconMap,    // an icon chosen by the cell's integer value; values without an entry show nothing
    CheckBox,   // checked when the value is 1
    Drawn,      // the window paints the whole cell
    Picture,    // a JPEG/PNG blob, or a picture the window makes from the value
};

// Computed: the column's footerValue gives the text from the rows the grid shows.
enum class FooterKind { None, Count, Sum, Computed };

// One icon of an IconMap column; the text is the tooltip and the name in the filter list.
struct CellIcon {
    QIcon icon;
    QString text;
};

using CellPainter = std::function<void(QPainter *, const QStyleOptionViewItem &, const MemTable &, qsizetype row)>;
// The width a drawn cell's content needs, so the grid knows how far the column may shrink.
using CellMeasure = std::function<int(const QStyleOptionViewItem &, const MemTable &, qsizetype row)>;
using PictureSource = std::function<QPixmap(const QVariant &value)>;
using FooterValue = std::function<QString(const MemTable &, const std::vector<qsizetype> &shownRows)>;

struct GridColumn {
    GridColumn() = default;
    // The four properties every column table gives; the rest are set on the result.
    GridColumn(const QString &name, const QString &field, const QString &caption = {}, int weight = 0)
        : name(name), field(field), caption(caption), weight(weight)
    {
    }

    QString name;        // the column's own name (object name in the window), for lookups
    QString field;       // the table column it shows; empty or absent fields show empty cells
    QString caption;     // header text; empty shows the field name
    int weight = 0;      // width weight of the weighted sizing
    bool shown = true;   // visible
    bool offered = true; // listed in the column chooser
    CellKind kind = CellKind::Text;
    QString pattern;                // number pattern ("#,###,##0.00"); empty uses the table's format
    QMap<qint64, CellIcon> icons;   // IconMap: value -> icon
    CellPainter painter;            // Drawn
    CellMeasure measure;            // Drawn: without it the column never gives up width
    PictureSource picture;          // Picture: empty decodes the field's blob
    Qt::Alignment alignment = {};   // empty: numbers right, icons and check boxes centred, text left
    FooterKind footer = FooterKind::None;
    QString footerPattern;          // Sum: empty uses the column's pattern
    bool footerRound2 = false;      // Sum: round to two decimals after each addition
    FooterValue footerValue;        // Computed
};

using GridColumns = QList<GridColumn>;

enum class GridLook { Whiteprint, Darkroom };
