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
    QToolButton *chooserButton() const { return m_chooserButton; }

    QString searchPrefix() const { return m_prefix; }
    // The pause after which the next letter starts a new search.
    void setSearchPause(int milliseconds) { m_searchPause = milliseconds; }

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

    QToolButton *m_chooserButton;
    QString m_prefix;
    QElapsedTimer m_lastKey;
    int m_searchPause = 1500;
};
