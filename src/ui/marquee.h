#pragma once
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QTextDocument;

// A band of text items scrolling from right to left, each item rendered as simple HTML in the
// widget's font and foreground colour over its background colour. It scrolls while it is active
// and visible; once the last item has left on the left it comes in again from the right.
class Marquee : public QWidget {
    Q_OBJECT
public:
    explicit Marquee(QWidget *parent = nullptr);
    ~Marquee() override;

    // Replaces the items; an empty list leaves the band blank.
    void setHtmlItems(const QStringList &items);
    QStringList htmlItems() const { return m_items; }
    // Gap between two items, in pixels.
    void setItemSpacing(int pixels);

    void start();
    void stop();
    bool isActive() const { return m_active; }

    // Left edge of the first item relative to the band's left edge.
    int scrollOffset() const { return m_offset; }
    // Moves the items `pixels` to the left (the animation's step).
    void advance(int pixels);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layoutItems();
    void updateTimer();
    int contentWidth() const;

    QStringList m_items;
    std::vector<std::unique_ptr<QTextDocument>> m_documents;
    int m_spacing = 5;
    int m_offset = 0;
    bool m_active = true;
    QTimer m_timer;
};
