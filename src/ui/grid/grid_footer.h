#pragma once
#include <QWidget>

class GridModel;
class GridView;

// The footer row under a grid's rows: each column's count or sum, drawn under its column and
// following the columns as they are resized, moved, hidden or scrolled.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(GridView *view, QWidget *parent = nullptr);

    // Where a column's footer cell lies in this widget; null when the column is hidden.
    QRect cellRect(int column) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int viewportLeft() const;   // the view's viewport left edge, in this widget

    GridView *m_view;
};
