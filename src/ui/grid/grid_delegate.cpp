/*
 * Paints and sizes grid cells by their GridColumn's kind, reading values through the GridModel,
 * which maps grid rows and columns to the attached MemTable. Text cells go to the plain styled
 * delegate; icon, check-box and picture cells draw the style's item background and then their own
 * content; Drawn cells are handed whole to the column's painter. Picture blobs are decoded once
 * and then kept in the pixmap cache.
 */
#include "ui/grid/grid_delegate.h"

#include "table/memtable.h"
#include "ui/grid/grid_model.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>

GridDelegate::GridDelegate(GridModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

// Draws only the style's item panel, so custom content sits on the same selection and row
// background as text cells; without a widget the application style is used.
void GridDelegate::paintBackground(QPainter *painter, const QStyleOptionViewItem &option) const
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
}

// A column's picture source wins and gets the cell value, or a null QVariant for an absent field;
// otherwise a null or absent blob gives a null pixmap, which paint() leaves blank.
QPixmap GridDelegate::picture(const QModelIndex &index) const
{
    const GridColumn &column = m_model->column(index.column());
    const qsizetype row = m_model->tableRow(index.row());
    const int col = m_model->tableColumn(index.column());
    if (column.picture)
        return column.picture(col >= 0 ? m_model->table()->value(row, col) : QVariant());
    if (col < 0 || m_model->table()->isNull(row, col))
        return {};
    // Decoding a picture on every paint would make scrolling crawl; the cache key names the
    // attached table's generation, so a reload never shows an old picture.
    const QString key = QStringLiteral("grid-%1-%2-%3-%4")
                            .arg(quintptr(m_model))
                            .arg(m_model->generation())
                            .arg(row)
                            .arg(col);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap.loadFromData(m_model->table()->blob(row, col));
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

// Only a Drawn column with a measure, and a table attached, replaces the width, measured with the
// same filled option the cell is painted with; the height always stays the base delegate's.
QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const GridColumn &column = m_model->column(index.column());
    if (column.kind == CellKind::Drawn && column.measure && m_model->table()) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        size.setWidth(column.measure(opt, *m_model->table(), m_model->tableRow(index.row())));
    }
    return size;
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn &column = m_model->column(index.column());
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const Qt::Alignment alignment = opt.displayAlignment;
    // Saved for the kinds that change pens, brushes and render hints; Text restores at once
    // because the base paint is given the untouched option and manages its own painter state.
    painter->save();
    switch (column.kind) {
    case CellKind::Text:
        painter->restore();
        QStyledItemDelegate::paint(painter, option, index);
        return;
    case CellKind::Drawn:
        if (column.painter && m_model->table())
            column.painter(painter, opt, *m_model->table(), m_model->tableRow(index.row()));
        else
            paintBackground(painter, opt);
        break;
    case CellKind::IconMap:
        // Cleared so the background pass draws no text; a value without an icon entry leaves a
        // null icon and so a blank cell.
        opt.text.clear();
        paintBackground(painter, opt);
        if (!opt.icon.isNull()) {
            const QRect area = opt.rect.adjusted(2, 2, -2, -2);
            opt.icon.paint(painter, area, alignment, (opt.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled);
        }
        break;
    case CellKind::CheckBox: {
        // Drawn here rather than by the style: the style's box takes its outline from the window
        // colour and vanishes on the dark look's rows.
        opt.text.clear();
        paintBackground(painter, opt);
        const bool selected = opt.state & QStyle::State_Selected;
        QColor ink = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // A 14 by 14 box aligned inside the cell narrowed by 3 px on each side: in a centred 60 px
        // cell it starts 3 + (54 - 14) / 2 = 23 px from the left edge.
        const QRectF box = QStyle::alignedRect(opt.direction, alignment, QSize(14, 14), opt.rect.adjusted(3, 0, -3, 0));
        painter->setRenderHint(QPainter::Antialiasing);
        QColor outline = ink;
        outline.setAlpha(150);
        painter->setPen(QPen(outline, 1));
        painter->setBrush(opt.palette.color(QPalette::Base));
        // The half-pixel inset centres the 1 px antialiased outline on pixels so it stays sharp.
        painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        if (opt.checkState == Qt::Checked) {
            painter->setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF mark[] = {{box.left() + 3.5, box.center().y()},
                                    {box.left() + 6, box.bottom() - 3.5},
                                    {box.right() - 3, box.top() + 3.5}};
            painter->drawPolyline(mark, 3);
        }
        break;
    }
    case CellKind::Picture: {
        paintBackground(painter, opt);
        const QPixmap pixmap = picture(index);
        if (!pixmap.isNull()) {
            const QRect area = opt.rect.adjusted(2, 2, -2, -2);
            // Fitted to the inset area with its aspect kept but never enlarged: a 200x100 picture
            // in a 96x20 area becomes 40x20, while a 16x16 one stays 16x16 instead of growing to
            // 20x20.
            const QSize size = pixmap.size().scaled(area.size(), Qt::KeepAspectRatio).boundedTo(pixmap.size());
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawPixmap(QStyle::alignedRect(opt.direction, alignment, size, area), pixmap);
        }
        break;
    }
    }
    painter->restore();
}
