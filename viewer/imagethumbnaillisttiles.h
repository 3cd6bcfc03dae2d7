#pragma once

#include "media/cancelflag.h"

#include <QImage>
#include <QPixmap>
#include <QString>

class QObject;
class QStyledItemDelegate;

// What a tile job gives back: the picture (null when the file could not be decoded or the job was
// cancelled) and whether the photo carries a motion video.
struct ThumbnailImage
{
    QImage image;
    bool live = false;
};

// Worker-thread decode of one image tile at the strip's device size.
ThumbnailImage loadThumbnailImage(const QString &path, double devicePixelRatio, const CancelFlag &cancel);

// The scaled size a plain reader decodes to: covering a target x target square (target = the tile's
// device side), then fitted into 2048 x 2048. An invalid size stays invalid.
QSize thumbnailDecodeSize(const QSize &sourceSize, double devicePixelRatio);

// A 54 x 54 logical tile at the given ratio: the picture cut to the square (a video mark on top when asked),
// the dark video placeholder for a null picture with a video mark, or the broken-file tile for a null
// picture without one.
QPixmap thumbnailTilePixmap(const QImage &image, bool videoMark, double devicePixelRatio);

// The delegate that paints the strip's items: tile, hover and current highlight, LIVE badge.
QStyledItemDelegate *createThumbnailDelegate(QObject *parent);
