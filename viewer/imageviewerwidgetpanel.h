#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

// The translucent rounded box behind the animation controls of the canvas host page.
class AnimationControlsPanel : public QWidget
{
public:
    using QWidget::QWidget;
    ~AnimationControlsPanel() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The grip at the left of the animation panel: dragging it moves the panel, a double click puts it back.
class AnimationDragHandle : public QWidget
{
public:
    using QWidget::QWidget;
    ~AnimationDragHandle() override;

    // Called with the wanted panel position (page coordinates) while dragging.
    std::function<void(const QPoint &)> m_moveTo;
    // Called on a double click.
    std::function<void()> m_reset;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint m_pressOffset;
    bool m_dragging = false;
};
