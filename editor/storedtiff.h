#pragma once

#include <QByteArray>
#include <QImage>

// A TIFF whose 8-bit RGBA samples hold unassociated alpha keeps its colour under transparent pixels. Qt's
// reader hands such a file out premultiplied, which rounds that colour away (all of it under alpha 0, most
// under alpha up to 16), so the stored values an edit must keep are read here with libtiff itself. Reentrant;
// any thread.
namespace stored_tiff {

// The first page of the TIFF with these bytes, as it stores it (before its orientation), Format_ARGB32 with
// the values stored and the colour space of its ICC profile when it has one; null for bytes that are no such
// TIFF (other samples, associated or no alpha) or that cannot be read.
QImage unassociatedAlpha(const QByteArray &content);

} // namespace stored_tiff
