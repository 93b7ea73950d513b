#pragma once
#include <QFrame>
#include <QHeaderView>
#include <QSet>
#include <functional>
#include <optional>

class QListWidget;
class QListWidgetItem;

// The grid's column header: a filter button at the right of every section whose column has a
// field (highlighted while a filter is set), bold captions, and the sort indicator.
class FilterHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit FilterHeader(QWidget *parent = nullptr);

    // The filter button of a section, in the header's viewport coordinates; null when none.
    QRect buttonRect(int logicalIndex) const;
    // The narrowest section that shows its whole caption, wrapped onto the lines the header's
    // height gives, next to the filter button and the sort indicator.
    int captionWidth(int logicalIndex) const;

signals:
    void filterButtonClicked(int logicalIndex);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool filterable(int logicalIndex) const;
    QRect buttonRectIn(const QRect &section) const;

    int m_pressedButton = -1;
};

// The checklist a filter button opens: "(Tümü)", the column's distinct values ("" shown as
// "(Boş)") and "Tamam"/"İptal". "Tamam" hands the accepted values to `apply`, or nullopt when
// every value is checked (no filter).
class FilterPopup : public QFrame {
    Q_OBJECT
public:
    using Apply = std::function<void(const std::optional<QSet<QString>> &accepted)>;

    FilterPopup(const QStringList &values, const std::optional<QSet<QString>> &accepted, Apply apply,
                QWidget *parent = nullptr);

    static QString allText();
    static QString blankText();

private:
    void itemChanged(QListWidgetItem *item);
    void accept();

    QListWidget *m_list;
    Apply m_apply;
    bool m_syncing = false;
};
