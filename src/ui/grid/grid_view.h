#pragma once
#include <QElapsedTimer>
#include <QTableView>

class GridModel;
class QToolButton;

// The table view inside a DataGrid: read-only, whole rows, keyboard use with an incremental
// search in the focused column (typed letters find the next row whose cell starts with them).
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);

    GridModel *gridModel() const;
    QToolButton *chooserButton() const { return chooserButton_; }

    QString searchPrefix() const { return prefix_; }
    // The pause after which the next letter starts a new search.
    void setSearchPause(int milliseconds) { searchPause_ = milliseconds; }

signals:
    void rowActivated(int viewRow);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyboardSearch(const QString &) override {}   // replaced by the search in keyPressEvent
    void updateGeometries() override;

private:
    bool searchKey(QKeyEvent *event);
    bool searchFrom(int row);

    QToolButton *chooserButton_;
    QString prefix_;
    QElapsedTimer lastKey_;
    int searchPause_ = 1500;
};
