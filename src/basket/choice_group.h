#pragma once
#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

// A titled group of radio buttons filled from a server list: every item has a caption and a
// whole-number value (the id the server knows it by). Nothing is chosen until the program or the
// user chooses an item.
class ChoiceGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit ChoiceGroup(const QString &title, QWidget *parent = nullptr);

    void clear();
    void addItem(const QString &caption, int value);
    int count() const { return int(m_items.size()); }
    // -1 when no item is chosen.
    int itemIndex() const;
    void setItemIndex(int index);
    int value(int index) const { return m_items.at(index).value; }
    QString caption(int index) const;
    QRadioButton *button(int index) const { return m_items.at(index).button; }

signals:
    // The user chose an item.
    void itemClicked();

private:
    struct Item {
        QRadioButton *button;
        int value;
    };
    QList<Item> m_items;
    QButtonGroup *m_group;
    QVBoxLayout *m_layout;
};
