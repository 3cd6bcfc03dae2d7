/*
 * Shrinks a picture, flattens it onto white and encodes it as a JPEG data URL, in that order, so
 * that the blending and encoding work on the smaller copy.
 */
#include "ai/aiimagepart.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

AiImagePart prepareAiImagePart(const QImage &image)
{
    AiImagePart part;
    if (image.isNull())
        return part;
    QImage fitted = image;
    // One side over the limit is enough: 3000 × 2000 becomes 1536 × 1024.
    if (fitted.width() > kAiImageMaxSide || fitted.height() > kAiImageMaxSide)
        fitted = fitted.scaled(kAiImageMaxSide, kAiImageMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (fitted.hasAlphaChannel()) {
        QImage flat(fitted.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, fitted);
        painter.end();
        fitted = flat;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kAiImageJpegQuality);
    if (!writer.write(fitted) || jpeg.isEmpty())
        return part;
    part.dataUrl = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
    // Set only here, so both early returns hand back an empty URL with ok false.
    part.ok = true;
    return part;
}
