/*
 * Places the visible items of a layout in rows of equal shares. rowsAt() alone decides how many
 * buttons go in a row, and heightForWidth(), setGeometry() and stacksAt() all ask it with the
 * margins still included, so the height asked for matches the rows placed. Sizes are read from the
 * items' hints on every call and nothing is cached.
 */
#include "app/fittingbuttonrow.h"

#include <QWidget>

FittingButtonRow::FittingButtonRow(QWidget *parent)
    : QLayout(parent)
{
}

FittingButtonRow::~FittingButtonRow()
{
    // The layout owns its items. takeAt(0) removes each one before it is deleted and gives null
    // once the list is empty, which ends the loop.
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
    // value() gives null for an index out of range, which is how Qt's own walks over a layout find
    // its end.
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
        // A hidden widget's item counts as empty. It stays in m_items, so count() and itemAt()
        // still include it and it returns to its old place when shown.
        if (!item->isEmpty())
            items.append(item);
    }
    return items;
}

int FittingButtonRow::gap() const
{
    // spacing() can be negative when neither the layout nor the style sets one; used as it is, it
    // would make the buttons overlap.
    return qMax(spacing(), 0);
}

QList<int> FittingButtonRow::rowsAt(int width, const QList<QLayoutItem *> &items) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    // Each row takes as many of the next buttons as share its width with every text fitting; a share only
    // shrinks as a row takes more, so the first that does not fit ends the row.
    QList<int> rows;
    for (int first = 0; first < items.size();) {
        // The first button is taken without a test, so a row is never empty and the loop advances
        // even when the width is too small for one button.
        int taken = 1;
        int widest = items.at(first)->sizeHint().width();
        while (first + taken < items.size()) {
            const int next = qMax(widest, items.at(first + taken)->sizeHint().width());
            // With 300 px inside, a gap of 10 and hints of 80, 90 and 120, two buttons get (300 -
            // 10) / 2 = 145 and fit; three get (300 - 20) / 3 = 93, less than 120, so the rows are
            // 2 and 1.
            if (next > (inner - gap() * taken) / (taken + 1))
                break;
            widest = next;
            ++taken;
        }
        rows.append(taken);
        first += taken;
    }
    return rows;
}

bool FittingButtonRow::stacksAt(int width) const
{
    const QList<QLayoutItem *> items = visibleItems();
    return rowsAt(width, items).size() > 1;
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
    // The narrowest width at which rowsAt() keeps one row: hints of 80, 90 and 120 with a gap of
    // 10 give 3 * 120 + 20 = 380.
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
    int first = 0;
    for (int inRow : rowsAt(width, items)) {
        int tallest = 0;
        for (int i = first; i < first + inRow; ++i)
            tallest = qMax(tallest, items.at(i)->sizeHint().height());
        // The gap goes above each row but the first, as setGeometry() spaces them.
        height += (first > 0 ? gap() : 0) + tallest;
        first += inRow;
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
    // The full width is passed because rowsAt() takes the margins off itself; area.width() would
    // lose them twice.
    const QList<int> rows = rowsAt(rect.width(), items);
    const bool oneRow = rows.size() == 1;
    int y = area.top();
    int first = 0;
    for (int inRow : rows) {
        int tallest = 0;
        for (int i = first; i < first + inRow; ++i)
            tallest = qMax(tallest, items.at(i)->sizeHint().height());
        // A single row fills the height it is given, as before; wrapped rows keep their buttons' heights.
        const int height = oneRow ? area.height() : tallest;
        // Equal shares; the pixels the division leaves go to the first buttons.
        const int total = area.width() - gap() * (inRow - 1);
        // For example, 300 px with three buttons and a gap of 10 leave 280: a share of 93 and 1 px
        // extra, so the widths are 94, 93 and 93.
        const int share = total / inRow;
        int extra = total - share * inRow;
        int x = area.left();
        for (int i = first; i < first + inRow; ++i) {
            const int w = share + (extra > 0 ? 1 : 0);
            extra = qMax(extra - 1, 0);
            items.at(i)->setGeometry(QRect(x, y, w, height));
            x += w + gap();
        }
        y += height + gap();
        first += inRow;
    }
}
