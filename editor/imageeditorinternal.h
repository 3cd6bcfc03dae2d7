#pragma once

// Values and small helpers shared by the editor's source files.

#include "editor/imageeditorwidget.h"

#include <QColor>
#include <QFuture>
#include <QPointF>
#include <QStringList>

#include <cmath>

namespace image_editor {

// The in-place text box's own sheet; the text colour is added to it by the box.
constexpr char kTextInputSheet[] = "QPlainTextEdit { background: transparent; border: 1px dashed #999999; padding: 2px; }";

// Size presets by size level: stroke width in display pixels, text height in source pixels.
constexpr int kStrokePresets[3] = {2, 4, 7};
constexpr int kTextPresets[3] = {28, 42, 60};

inline int strokePreset(int level)
{
    return kStrokePresets[qBound(0, level, 2)];
}

inline int textPreset(int level)
{
    return kTextPresets[qBound(0, level, 2)];
}

// The size level a stroke width or a text height falls into.
inline int strokeLevel(int lineWidth)
{
    return lineWidth < 3 ? 0 : lineWidth < 6 ? 1 : 2;
}

inline int textLevel(int fontPixelSize)
{
    return fontPixelSize < 35 ? 0 : fontPixelSize < 51 ? 1 : 2;
}

inline const QStringList &colorPresets()
{
    static const QStringList colors = {QStringLiteral("#46a6f3"), QStringLiteral("#a0cf3b"), QStringLiteral("#f6c73f"),
                                       QStringLiteral("#4b4b4b"), QStringLiteral("#ffffff"), QStringLiteral("#ea5d5a")};
    return colors;
}

inline QColor initialColor()
{
    return QColor(QStringLiteral("#ea5d5a"));
}

// Relative comparison at 1e-12; next to zero an absolute one.
inline bool nearlyEqual(double a, double b)
{
    if (a == 0 || b == 0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

inline bool nearlyEqual(const QPointF &a, const QPointF &b)
{
    return nearlyEqual(a.x(), b.x()) && nearlyEqual(a.y(), b.y());
}

// The rectangle rounded to whole pixels edge by edge (right and bottom exclusive).
inline QRect roundedRect(const QRectF &rect)
{
    const int left = int(std::lround(rect.x()));
    const int top = int(std::lround(rect.y()));
    const int right = int(std::lround(rect.x() + rect.width()));
    const int bottom = int(std::lround(rect.y() + rect.height()));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A finished future holding content: the bytes of a version the editor already has.
QFuture<QByteArray> readyContent(const QByteArray &content);

} // namespace image_editor
