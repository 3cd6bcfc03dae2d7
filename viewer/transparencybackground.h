#pragma once

class QPainter;
class QPainterPath;

// Fills path (in the painter's current world coordinates) with a light checkerboard that marks transparent
// pixels. The squares stay 8 widget pixels wide at every zoom: the tile is laid in device space, anchored at
// the device origin, and only the area is taken from the world transform.
void paintTransparencyBackground(QPainter &painter, const QPainterPath &path);
