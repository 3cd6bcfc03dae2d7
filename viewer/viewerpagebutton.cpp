/*
 * paintEvent draws the whole button without calling the base class: a background picked by mouse
 * state, then the SVG held by m_renderer on top.
 */
#include "viewer/viewerpagebutton.h"

#include <QIcon>
#include <QPainter>

ViewerPageButton::ViewerPageButton(const QString &svgPath, QWidget *parent, bool floating)
    : QToolButton(parent)
    , m_renderer(svgPath)
{
    setAutoRaise(true);
    setFixedSize(52, 52);
    setIcon(QIcon(svgPath));
    setIconSize(QSize(28, 28));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    if (floating) {
        // Qt::Tool makes the button a top-level window despite its parent, so it is positioned in
        // screen coordinates.
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                       | Qt::NoDropShadowWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
}

ViewerPageButton::~ViewerPageButton() = default;

void ViewerPageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor background(30, 30, 30, 150);
    // Pressed is tested first, since a pressed button is usually under the mouse too.
    if (isDown())
        background = QColor(80, 80, 80, 220);
    else if (underMouse())
        background = QColor(60, 60, 60, 190);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(rect()), 22, 22);

    const QSize icon = iconSize();
    // With the sizes from the constructor, (52 - 28) / 2.0 puts the icon at 12, 12.
    const QRectF target((width() - icon.width()) / 2.0, (height() - icon.height()) / 2.0, icon.width(), icon.height());
    m_renderer.render(&painter, target);
}
