#pragma once

// Small helpers shared by the image canvas tests: fixture images, event senders and grab saving.

#include "../app/widgettesthelpers.h"
#include "viewer/imagepreviewlabel.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QString>
#include <QWheelEvent>
#include <QWidget>

namespace canvas_test {

// A photo-like picture: a sky-to-ground gradient with a sun and a few hills, so a grab is easy to judge.
inline QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(0.6, QColor(200, 220, 240));
    sky.setColorAt(0.61, QColor(90, 150, 80));
    sky.setColorAt(1, QColor(40, 90, 40));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient sun(width * 0.75, height * 0.25, height * 0.12);
    sun.setColorAt(0, QColor(255, 240, 160));
    sun.setColorAt(1, QColor(250, 190, 60));
    painter.setBrush(sun);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(width * 0.75, height * 0.25), height * 0.12, height * 0.12);
    painter.setBrush(QColor(60, 110, 60));
    painter.drawEllipse(QPointF(width * 0.2, height * 0.75), width * 0.35, height * 0.2);
    return image;
}

// A transparent picture: a clear background with an opaque red disc and a half-transparent blue square.
inline QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 40, 40));
    painter.drawEllipse(QRectF(width * 0.1, height * 0.1, width * 0.5, height * 0.5));
    painter.setBrush(QColor(40, 80, 220, 128));
    painter.drawRect(QRectF(width * 0.45, height * 0.45, width * 0.45, height * 0.45));
    return image;
}

inline QImage solid(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// An image of a size whose pixels are never looked at (geometry checks): allocated, not filled.
inline QImage sized(int width, int height)
{
    return QImage(width, height, QImage::Format_RGB32);
}

using widget_test::saveScreen;

[[nodiscard]] inline bool saveScreen(const QImage &image, const QString &name)
{
    return saveScreen(QPixmap::fromImage(image), name);
}

// A canvas of an exact size that is never shown, optionally with an image.
struct CanvasFixture {
    explicit CanvasFixture(const QSize &size = QSize(800, 600), const QImage &image = QImage())
    {
        label.setMinimumSize(0, 0);
        label.resize(size);
        if (!image.isNull())
            label.setImage(image);
    }
    // The image pixel under a widget position.
    QPointF imagePointUnder(const QPointF &widgetPoint) const
    {
        return label.imageToDisplayTransform().inverted().map(widgetPoint);
    }
    ImagePreviewLabel label;
};

using widget_test::describe;
using widget_test::isolateSettings;
using widget_test::near;

// Mouse events straight to a widget that may never have been shown (local position given).
inline void sendMouseAt(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

inline void press(QWidget *widget, const QPoint &pos)
{
    sendMouseAt(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}

inline void drag(QWidget *widget, const QPoint &pos)
{
    sendMouseAt(widget, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

inline void release(QWidget *widget, const QPoint &pos)
{
    sendMouseAt(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// A wheel event as a trackpad (pixel delta, with a scroll phase) or a mouse wheel (angle delta only) sends it.
inline QWheelEvent wheelEvent(const QPointF &pos, const QPoint &pixelDelta, const QPoint &angleDelta,
                              Qt::ScrollPhase phase, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QWheelEvent(pos, pos, pixelDelta, angleDelta, Qt::NoButton, modifiers, phase, false);
}

} // namespace canvas_test
