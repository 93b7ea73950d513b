#pragma once
#include <QString>

#include <functional>

class QObject;
class QWidget;

// The little a screen may ask of the window that hosts its tab. A screen knows its own sheet (the
// page widget it fills) and names it in these calls.
class TabHost {
public:
    virtual ~TabHost() = default;

    virtual QString tabCaption(const QWidget *sheet) const = 0;
    virtual void setTabCaption(QWidget *sheet, const QString &caption) = 0;
    // Brings the sheet's tab to the front (its screen's show handler runs as for a click).
    virtual void activateTab(QWidget *sheet) = 0;
    // Runs `handler` every time the sheet becomes the current tab, for as long as `context` lives.
    virtual void whenShown(QWidget *sheet, QObject *context, std::function<void()> handler) = 0;
    // Puts the text into the search box and runs the stock search as the search button does.
    virtual void startSearch(const QString &text) = 0;
};
