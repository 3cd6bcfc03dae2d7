#pragma once

#include <QLayout>
#include <QList>

// A row of buttons that share its width equally while each one's text fits its share; when one would not, they
// wrap: each row, in order, takes as many of the next buttons as share its width with every text fitting, down
// to one button a row at the full width. A translation may be much longer than the English text, and the
// assistant panel may be as narrow as its minimum. Hidden buttons take no room.
class FittingButtonRow : public QLayout
{
public:
    explicit FittingButtonRow(QWidget *parent = nullptr);
    ~FittingButtonRow() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

    // Whether the buttons wrap into more than one row at this width (margins included).
    bool stacksAt(int width) const;

private:
    QList<QLayoutItem *> visibleItems() const;
    int gap() const;
    // How many buttons each row holds at this width (margins included), in order.
    QList<int> rowsAt(int width, const QList<QLayoutItem *> &items) const;

    QList<QLayoutItem *> m_items;
};
