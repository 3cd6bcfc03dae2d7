#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

// Photo metadata made and read at test time with the exiv2 and exiftool command lines, and PNG chunks
// built by hand.
namespace metadata_fixtures {

// Runs the exiv2 tool; its standard output, or a null array when it failed.
QByteArray exiv2(const QStringList &arguments);
// Runs exiftool; its standard output, or a null array when it failed.
QByteArray exiftool(const QStringList &arguments);
// Every EXIF, IPTC and XMP tag of a file as the exiv2 tool reads it, by key (the first of repeated keys).
QMap<QString, QString> metadataTags(const QString &path);

QByteArray bigEndian(quint32 value);
QByteArray pngChunk(const QByteArray &type, const QByteArray &data);
// A zlib stream, as PNG chunks hold it.
QByteArray zlibStream(const QByteArray &bytes);
// Writes `picture` as a PNG with `chunks` after its header chunk.
bool savePngWithChunks(const QImage &picture, const QString &path, const QByteArray &chunks);
// The text chunks of a PNG, by keyword.
QMap<QString, QString> pngText(const QString &path);

QByteArray readAll(const QString &path);

} // namespace metadata_fixtures
