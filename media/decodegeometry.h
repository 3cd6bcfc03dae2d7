#pragma once

#include <QSize>
#include <QtGlobal>

#include <cmath>

// Small size rules shared by the still-image decoders.
namespace decode_geometry {

// `size` scaled to fit a limit x limit square with its aspect ratio kept (sides truncated to whole
// pixels), each side at least 1. Sizes already inside the square are scaled up, as QSize::scaled does;
// callers that only shrink check the longer side first.
inline QSize fitSquare(const QSize &size, int limit)
{
    QSize fitted = size.scaled(limit, limit, Qt::KeepAspectRatio);
    return QSize(qMax(1, fitted.width()), qMax(1, fitted.height()));
}

// Shrinks `size` to fit limit x limit when its longer side exceeds the limit; each side at least 1.
inline QSize shrinkToFit(const QSize &size, int limit)
{
    if (qMax(size.width(), size.height()) <= limit)
        return QSize(qMax(1, size.width()), qMax(1, size.height()));
    return fitSquare(size, limit);
}

// The side of the largest square whose 4-byte pixels fit the byte budget, at least 1.
inline int budgetSide(qint64 byteBudget)
{
    const qint64 pixels = qMax<qint64>(byteBudget, 4) / 4;
    qint64 side = qint64(std::sqrt(double(pixels)));
    while (side > 1 && side * side > pixels)
        --side;
    while ((side + 1) * (side + 1) <= pixels)
        ++side;
    return int(qBound<qint64>(1, side, 0x7fffffff));
}

// libjpeg decodes at M/8 of the stored size. The smallest M that still covers `area` when `source` is fitted
// into it, or 0 when only a scale above 1/2 would: a reduced decode then saves too little to be worth a pass.
inline int reducedJpegEighths(const QSize &source, const QSize &area)
{
    if (source.isEmpty() || area.isEmpty())
        return 0;
    const qint64 byWidth = (8 * qint64(area.width()) + source.width() - 1) / source.width();
    const qint64 byHeight = (8 * qint64(area.height()) + source.height() - 1) / source.height();
    const qint64 eighths = qMax<qint64>(1, qMin(byWidth, byHeight));
    return eighths <= 4 ? int(eighths) : 0;
}

inline int clampDimension(int maxDimension)
{
    return qBound(1, maxDimension, 4096);
}

// Nearest integer, halves away from zero.
inline int roundHalfAway(double value)
{
    return int(std::round(value));
}

} // namespace decode_geometry
