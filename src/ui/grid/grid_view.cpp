/*
 * A read-only QTableView for GridModel that selects whole rows and adds three behaviours. Enter
 * and double-click emit rowActivated with the view row, and Home and End jump to the first and
 * last row. Typed printable characters build a prefix that GridModel::findPrefix looks for in the
 * current column. The prefix lives in m_prefix and is cleared when keys come more than
 * m_searchPause ms apart or when any non-search key is pressed. A column-chooser tool button
 * covers the top-left corner and is placed again on every geometry update.
 */
#include "ui/grid/grid_view.h"

#include "ui/grid/grid_model.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>

GridView::GridView(QWidget *parent) : QTableView(parent), m_chooserButton(new QToolButton(this))
{
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setAlternatingRowColors(true);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);
    // Rows of one fixed height: a 100,000-row table must not measure every row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The 16-px vertical header serves as the row indicator, and the chooser button takes its
    // width.
    verticalHeader()->setFixedWidth(16);
    m_chooserButton->setObjectName(QStringLiteral("gridChooserButton"));
    m_chooserButton->setToolTip(QStringLiteral("Sütunlar"));
    m_chooserButton->setAutoRaise(true);
    m_chooserButton->setArrowType(Qt::DownArrow);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowActivated(index.row());
    });
}

GridModel *GridView::gridModel() const
{
    return qobject_cast<GridModel *>(model());
}

void GridView::updateGeometries()
{
    // The base class runs first, so the header sizes read below are current.
    QTableView::updateGeometries();
    // The chooser button sits in the corner left of the column headers.
    const int frame = frameWidth();
    m_chooserButton->setGeometry(frame, frame, verticalHeader()->isVisible() ? verticalHeader()->width() : 0,
                                horizontalHeader()->height());
    // Raised so the headers the base class lays out cannot cover it.
    m_chooserButton->raise();
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Home and End go to the first and last row: rows are selected whole, so moving along the
    // row would only change the searched column.
    const QModelIndex current = currentIndex();
    if ((action == MoveHome || action == MoveEnd) && model() && model()->rowCount() > 0) {
        // With no current cell, the column shown at x 0 is used; logicalIndexAt gives -1 when
        // there is none, and that is clamped to 0.
        const int column = current.isValid() ? current.column() : horizontalHeader()->logicalIndexAt(0);
        return model()->index(action == MoveHome ? 0 : model()->rowCount() - 1, qMax(column, 0));
    }
    return QTableView::moveCursor(action, modifiers);
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (currentIndex().isValid())
            emit rowActivated(currentIndex().row());
        event->accept();
        return;
    }
    // Search keys are consumed here; any other key clears the prefix and goes on to normal
    // navigation.
    if (searchKey(event))
        return;
    m_prefix.clear();
    QTableView::keyPressEvent(event);
}

bool GridView::searchKey(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Backspace only edits a non-empty prefix; with an empty one it passes on as an ordinary key.
    if (event->key() == Qt::Key_Backspace && !m_prefix.isEmpty()) {
        m_prefix.chop(1);
        m_lastKey.restart();
        if (!m_prefix.isEmpty())
            searchFrom(currentIndex().row());
        event->accept();
        return true;
    }
    const QString text = event->text();
    if (!plain || text.isEmpty() || !text.at(0).isPrint() || !gridModel())
        return false;
    // A pause longer than m_searchPause starts a new prefix; e.g. "a" then "b" typed quickly
    // search "ab", but with a longer pause between them only "b".
    if (!m_lastKey.isValid() || m_lastKey.elapsed() > m_searchPause)
        m_prefix.clear();
    m_lastKey.restart();
    m_prefix += text;
    // A letter that matches nowhere is dropped, so the prefix always names the focused row.
    if (!searchFrom(qMax(currentIndex().row(), 0)))
        m_prefix.chop(text.size());
    event->accept();
    return true;
}

bool GridView::searchFrom(int row)
{
    const QModelIndex current = currentIndex();
    // logicalIndex(0) is the column shown leftmost, which is not column 0 once columns have been
    // moved.
    const int column = current.isValid() ? current.column() : horizontalHeader()->logicalIndex(0);
    const int found = gridModel()->findPrefix(column, m_prefix, row);
    if (found < 0)
        return false;
    setCurrentIndex(model()->index(found, column));
    scrollTo(currentIndex());
    return true;
}
