#pragma once
#include <QStyledItemDelegate>

class GridModel;

// Paints the cells the plain item delegate cannot: icons and check boxes centred as the column
// aligns them, cells the window draws itself, and pictures scaled into the cell.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(GridModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintBackground(QPainter *painter, const QStyleOptionViewItem &option) const;
    QPixmap picture(const QModelIndex &index) const;

    GridModel *m_model;
};
