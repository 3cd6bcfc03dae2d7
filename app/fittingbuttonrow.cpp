#include "app/fittingbuttonrow.h"

#include <QWidget>

FittingButtonRow::FittingButtonRow(QWidget *parent)
    : QLayout(parent)
{
}

FittingButtonRow::~FittingButtonRow()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FittingButtonRow::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FittingButtonRow::count() const
{
    return m_items.size();
}

QLayoutItem *FittingButtonRow::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *FittingButtonRow::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QLayoutItem *> FittingButtonRow::visibleItems() const
{
    QList<QLayoutItem *> items;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            items.append(item);
    }
    return items;
}

int FittingButtonRow::gap() const
{
    return qMax(spacing(), 0);
}

bool FittingButtonRow::stacksAt(int width) const
{
    const QList<QLayoutItem *> items = visibleItems();
    if (items.size() < 2)
        return false;
    const QMargins margins = contentsMargins();
    const int share = (width - margins.left() - margins.right() - gap() * (items.size() - 1)) / items.size();
    for (QLayoutItem *item : items) {
        if (item->sizeHint().width() > share)
            return true;
    }
    return false;
}

QSize FittingButtonRow::sizeHint() const
{
    // Side by side, each at the widest button's width.
    const QList<QLayoutItem *> items = visibleItems();
    int widest = 0;
    int tallest = 0;
    for (QLayoutItem *item : items) {
        widest = qMax(widest, item->sizeHint().width());
        tallest = qMax(tallest, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    const int width = items.isEmpty() ? 0 : widest * items.size() + gap() * (items.size() - 1);
    return QSize(width + margins.left() + margins.right(), tallest + margins.top() + margins.bottom());
}

QSize FittingButtonRow::minimumSize() const
{
    // Stacked: as wide as the widest button, as high as all of them.
    const QList<QLayoutItem *> items = visibleItems();
    int widest = 0;
    int height = 0;
    for (QLayoutItem *item : items) {
        widest = qMax(widest, item->sizeHint().width());
        height += item->sizeHint().height();
    }
    if (!items.isEmpty())
        height += gap() * (items.size() - 1);
    const QMargins margins = contentsMargins();
    return QSize(widest + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

Qt::Orientations FittingButtonRow::expandingDirections() const
{
    return Qt::Horizontal;
}

bool FittingButtonRow::hasHeightForWidth() const
{
    return true;
}

int FittingButtonRow::heightForWidth(int width) const
{
    const QList<QLayoutItem *> items = visibleItems();
    const QMargins margins = contentsMargins();
    int height = 0;
    if (stacksAt(width)) {
        for (QLayoutItem *item : items)
            height += item->sizeHint().height();
        height += gap() * (items.size() - 1);
    } else {
        for (QLayoutItem *item : items)
            height = qMax(height, item->sizeHint().height());
    }
    return height + margins.top() + margins.bottom();
}

void FittingButtonRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QList<QLayoutItem *> items = visibleItems();
    if (items.isEmpty())
        return;
    const QRect area = rect.marginsRemoved(contentsMargins());
    if (stacksAt(rect.width())) {
        int y = area.top();
        for (QLayoutItem *item : items) {
            const int height = item->sizeHint().height();
            item->setGeometry(QRect(area.left(), y, area.width(), height));
            y += height + gap();
        }
        return;
    }
    // Equal shares; the pixels the division leaves go to the first buttons.
    const int total = area.width() - gap() * (items.size() - 1);
    const int share = total / items.size();
    int extra = total - share * items.size();
    int x = area.left();
    for (QLayoutItem *item : items) {
        const int width = share + (extra > 0 ? 1 : 0);
        extra = qMax(extra - 1, 0);
        item->setGeometry(QRect(x, area.top(), width, area.height()));
        x += width + gap();
    }
}
