#pragma once
#include <QFuture>

class BusyIndicator;
class DataGrid;

// The frame of a tab's list that loads in the background every time the tab is shown: one load at
// a time, the grid disabled and frozen and the busy indicator turning while it runs, the
// connection notice when it failed.
class TabLoad {
public:
    TabLoad(DataGrid *grid, BusyIndicator *busy) : m_grid(grid), m_busy(busy) {}
    // A load still waiting for a worker never starts.
    ~TabLoad() { task.cancel(); }
    TabLoad(const TabLoad &) = delete;
    TabLoad &operator=(const TabLoad &) = delete;

    // False while the previous load still runs. `detach` lets the grid go of its table at once.
    bool begin(bool detach);
    // Once the caller has put the result into the grid's table.
    void end(bool failed);
    bool running() const { return m_running; }

    QFuture<bool> task;

private:
    DataGrid *m_grid;
    BusyIndicator *m_busy;
    bool m_running = false;
};
