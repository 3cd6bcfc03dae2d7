#pragma once

#include "media/cancelflag.h"

#include <QByteArray>
#include <QString>

// One accepted file entry of a LIVP (ZIP) archive.
struct LivpEntry {
    QByteArray name;          // file name bytes exactly as stored in the central directory
    QString suffix;           // lower-cased suffix of the name
    qint64 dataOffset = 0;    // absolute offset of the first data byte
    qint64 compressedSize = 0;
    qint64 uncompressedSize = 0;
    quint32 crc = 0;
    quint16 method = 0;       // 0 stored, 8 deflate

    bool operator==(const LivpEntry &other) const
    {
        return name == other.name && suffix == other.suffix && dataOffset == other.dataOffset
            && compressedSize == other.compressedSize && uncompressedSize == other.uncompressedSize
            && crc == other.crc && method == other.method;
    }
    bool operator!=(const LivpEntry &other) const { return !(*this == other); }
};

// A LIVP archive with exactly one photo and one movie. Every failed read gives the all-empty record;
// an archive is valid when both entries have an uncompressed size of at least 1.
struct LivpArchive {
    qint64 size = 0;
    qint64 modifiedMs = 0;
    LivpEntry photo;
    LivpEntry movie;

    bool isValid() const { return photo.uncompressedSize >= 1 && movie.uncompressedSize >= 1; }
    bool operator==(const LivpArchive &other) const
    {
        return size == other.size && modifiedMs == other.modifiedMs && photo == other.photo && movie == other.movie;
    }
    bool operator!=(const LivpArchive &other) const { return !(*this == other); }
};

LivpArchive readLivpArchive(const QString &path, const CancelFlag &cancel, QString *error);
bool extractLivpEntry(const QString &archivePath, const LivpArchive &archive, const LivpEntry &entry,
                      const QString &outputPath, const CancelFlag &cancel, QString *error);
