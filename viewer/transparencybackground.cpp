/*
 * Maps the path to device space, then fills its bounds with one shared tile under a clip of the
 * path's shape.
 */
#include "viewer/transparencybackground.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// One 16 x 16 tile of four 8-pixel squares, made once per process.
const QImage &checkerTile()
{
    static const QImage tile = [] {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(QStringLiteral("#f4f4f4")));
        QPainter painter(&image);
        const QColor dark(QStringLiteral("#dcdcdc"));
        painter.fillRect(QRect(0, 0, 8, 8), dark);
        painter.fillRect(QRect(8, 8, 8, 8), dark);
        return image;
    }();
    return tile;
}

} // namespace

void paintTransparencyBackground(QPainter &painter, const QPainterPath &path)
{
    const QPainterPath mapped = painter.worldTransform().map(path);
    painter.save();
    // The path is already mapped, so the transform is reset before the clip is set; otherwise it
    // would be applied twice. The surrounding save and restore give the caller its transform and
    // clip back.
    painter.setWorldTransform(QTransform());
    painter.setClipPath(mapped, Qt::IntersectClip);
    painter.fillRect(mapped.boundingRect(), QBrush(checkerTile()));
    painter.restore();
}
