/*
 * Recolours the SVG's source text by byte replacement and rasterises it once per icon mode,
 * reading the theme during the call, so an existing icon keeps its old inks after a theme change.
 */
#include "viewer/viewermenuicon.h"

#include "app/viewertheme.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

QPixmap renderMenuIconPixmap(const QByteArray &svg)
{
    QPixmap pixmap(36, 36);
    // Set before painting so the painter uses logical units: the 18 x 18 target then covers all 36
    // x 36 pixels.
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, 18, 18));
    return pixmap;
}

QIcon viewerMenuIcon(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QIcon(path);
    const QByteArray bytes = file.readAll();

    const struct {
        QIcon::Mode mode;
        QString ink;
    } inks[] = {
        {QIcon::Normal, viewer_theme::isDark() ? QStringLiteral("#dedede") : QStringLiteral("#555555")},
        {QIcon::Selected, viewer_theme::foreground(viewer_theme::accentStorage())},
        {QIcon::Disabled, QStringLiteral("#888888")},
    };

    QIcon icon;
    for (const auto &entry : inks) {
        const QByteArray ink = entry.ink.toUtf8();
        // Each mode starts from the unmodified bytes, because inks already replaced would no
        // longer match. Matching is case-sensitive.
        QByteArray tinted = bytes;
        tinted.replace("#F0F0F0", ink);
        tinted.replace("#aaaaaa", ink);
        tinted.replace("#dedede", ink);
        icon.addPixmap(renderMenuIconPixmap(tinted), entry.mode, QIcon::Off);
    }
    return icon;
}
