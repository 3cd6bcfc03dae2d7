/*
 * Paints an SVG icon button in theme and accent colours. setSvg() keeps the icon's bytes, and
 * paintEvent() recolours a copy of them, so a new theme or accent needs a repaint but no second
 * read of the file. Hover lives in Qt::WA_UnderMouse, which event() and syncHoverAfterPopup()
 * correct after menus and window changes; paintEvent() sees it through the style option.
 */
#include "app/svgtoolbutton.h"

#include "app/viewertheme.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QTimer>

#include <cmath>

namespace {

struct ButtonColors
{
    QByteArray neutralInk;
    QColor hover;
    QColor pressed;
};

ButtonColors themeColors()
{
    if (viewer_theme::isDark())
        return {QByteArrayLiteral("#aaaaaa"), QColor(0x48, 0x48, 0x4a), QColor(0x50, 0x50, 0x52)};
    return {QByteArrayLiteral("#555555"), QColor(0xe2, 0xe2, 0xe2), QColor(0xd0, 0xd0, 0xd0)};
}

// Centres the icon on whole device pixels so thin strokes stay sharp.
qreal devicePixelAligned(qreal logical, qreal ratio)
{
    // Halves round up: at ratio 1.5 a logical 5 is device position 7.5, which becomes 8 and
    // returns as about 5.33.
    return std::floor(ratio * logical + 0.5) / ratio;
}

} // namespace

SvgToolButton::SvgToolButton(QWidget *parent)
    : QToolButton(parent)
{
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
}

SvgToolButton::~SvgToolButton()
{
    // Cut before the base destructors run, so a menu hiding during them cannot call into a
    // half-destroyed button.
    disconnect(m_menuHideConnection);
}

void SvgToolButton::setSvg(const QString &path, const QString &color)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray data = file.readAll();
    data.replace("#F0F0F0", "#aaaaaa");
    if (!color.isEmpty()) {
        const QByteArray ink = color.toUtf8();
        data.replace("#F0F0F0", ink);
        data.replace("#aaaaaa", ink);
    }
    m_svgPath = path;
    m_svgData = data;
    // Tested after the recolouring, so a neutral icon given "#429d69" counts as accent ink: its
    // #aaaaaa is #429d69 by now, and paintEvent() swaps that for the user's accent.
    m_hasAccentInk = data.contains("#4aa068") || data.contains("#429d69");
    // An invalid colour equals no valid accent, so the next paint tints the new data.
    m_renderedAccent = QColor();
    m_renderer.load(m_svgData);
    setIcon(QIcon(path));
    update();
}

void SvgToolButton::setMenu(QMenu *menu)
{
    disconnect(m_menuHideConnection);
    m_menuHideConnection = QMetaObject::Connection();
    QToolButton::setMenu(menu);
    if (menu) {
        m_menuHideConnection = connect(menu, &QMenu::aboutToHide, this, [this] {
            // aboutToHide comes while the menu is still up; the zero timer lets it close before
            // the cursor is checked.
            QTimer::singleShot(0, this, &SvgToolButton::syncHoverAfterPopup);
        });
    }
}

void SvgToolButton::syncHoverAfterPopup()
{
    setDown(false);
    // Asked of this button's own window only. QApplication::widgetAt walks every top-level window of the X
    // server, a round trip each, for each button; and when a dialog has just closed (which is when this window
    // is activated again) the window manager is tearing down the dialog's frame, and a question about that
    // frame comes back as a BadWindow error.
    bool under = false;
    if (isVisible()) {
        QWidget *top = window();
        const QPoint local = top->mapFromGlobal(QCursor::pos());
        // childAt() gives the topmost child at that point, so a sibling covering the button means
        // no hover.
        under = top->rect().contains(local) && top->childAt(local) == this;
    }
    setAttribute(Qt::WA_UnderMouse, under);
    update();
}

bool SvgToolButton::event(QEvent *event)
{
    // The base class goes first, so that its own hover and pressed handling cannot undo the
    // corrections below.
    const bool result = QToolButton::event(event);
    switch (event->type()) {
    case QEvent::Leave:
        setAttribute(Qt::WA_UnderMouse, false);
        update();
        break;
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        setAttribute(Qt::WA_UnderMouse, false);
        setDown(false);
        update();
        break;
    case QEvent::WindowActivate:
        syncHoverAfterPopup();
        break;
    default:
        break;
    }
    return result;
}

void SvgToolButton::paintEvent(QPaintEvent *)
{
    const ButtonColors colors = themeColors();
    if (m_hasAccentInk) {
        const QColor accent = viewer_theme::accentStorage();
        // The renderer keeps the last tinted icon, so accent icons are parsed again only when the
        // accent changes or setSvg() resets it.
        if (accent != m_renderedAccent) {
            QByteArray tinted = m_svgData;
            const QByteArray name = accent.name().toUtf8();
            tinted.replace("#4aa068", name);
            tinted.replace("#429d69", name);
            m_renderer.load(tinted);
            m_renderedAccent = accent;
        }
    } else {
        QByteArray tinted = m_svgData;
        tinted.replace("#aaaaaa", colors.neutralInk);
        tinted.replace("#F0F0F0", colors.neutralInk);
        m_renderer.load(tinted);
    }

    QPainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.icon = QIcon();
    option.text.clear();

    const bool pressed = option.state & QStyle::State_Sunken;
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (isEnabled() && (pressed || hovered)) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pressed ? colors.pressed : colors.hover);
        painter.drawRoundedRect(QRectF((width() - 28) / 2.0, (height() - 28) / 2.0, 28, 28), 4, 4);
    }

    // An icon that failed to parse still leaves the hover or pressed background drawn above.
    if (!m_renderer.isValid())
        return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QSize icon = iconSize();
    const qreal left = devicePixelAligned((width() - icon.width()) / 2.0, ratio);
    const qreal top = devicePixelAligned((height() - icon.height()) / 2.0, ratio);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.38);
    m_renderer.render(&painter, QRectF(left, top, icon.width(), icon.height()));
}
