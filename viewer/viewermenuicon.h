#pragma once

#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QString>

// An 18 x 18 menu icon made from an SVG icon resource, with Normal, Selected and Disabled pixmaps whose
// neutral ink is recoloured for the theme (Normal), the text colour on the accent (Selected) and grey
// (Disabled). A file that cannot be opened gives a plain icon of the path.
QIcon viewerMenuIcon(const QString &path);

// Renders SVG bytes into an 18 x 18 logical pixmap at device pixel ratio 2, on a transparent ground.
QPixmap renderMenuIconPixmap(const QByteArray &svg);
