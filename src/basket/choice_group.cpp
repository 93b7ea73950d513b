/*
 * A group box of radio buttons in which each button's id is its position in m_items, so the
 * group's checked id is the item index that value, caption and button expect.
 */
#include "basket/choice_group.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

ChoiceGroup::ChoiceGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(6, 2, 6, 2);
    m_layout->setSpacing(0);
    // The stretch stays last, because addItem inserts each button at index m_items.size(), just
    // above it.
    m_layout->addStretch(1);
    connect(m_group, &QButtonGroup::buttonClicked, this, &ChoiceGroup::itemClicked);
}

void ChoiceGroup::clear()
{
    for (const Item &item : std::as_const(m_items)) {
        // Removed from the group at once so checkedId no longer counts it; the deletion itself is
        // deferred.
        m_group->removeButton(item.button);
        m_layout->removeWidget(item.button);
        item.button->hide();
        item.button->deleteLater();
    }
    m_items.clear();
}

void ChoiceGroup::addItem(const QString &caption, int value)
{
    auto *button = new QRadioButton(caption, this);
    m_group->addButton(button, int(m_items.size()));
    m_layout->insertWidget(int(m_items.size()), button);
    m_items.append({button, value});
}

int ChoiceGroup::itemIndex() const
{
    return m_group->checkedId();
}

void ChoiceGroup::setItemIndex(int index)
{
    // -1, or any other index outside the list, clears the choice.
    if (index >= 0 && index < count()) {
        m_items.at(index).button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; to choose none it stops being exclusive briefly.
    m_group->setExclusive(false);
    for (const Item &item : std::as_const(m_items))
        item.button->setChecked(false);
    m_group->setExclusive(true);
}

QString ChoiceGroup::caption(int index) const
{
    return m_items.at(index).button->text();
}
