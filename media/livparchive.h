#pragma once

#include "media/cancelflag.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A LIVP file is a ZIP archive holding one still photo and one short movie. The reader below accepts only
// small, flat, unencrypted archives (classic ZIP or ZIP64) with exactly one photo and one movie; it uses
// zlib alone (raw inflate and CRC-32) and never trusts a field it has not bounded.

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

// Reads the central directory of the archive at path. The error text (when given) is set to a null string
// on entry and receives the reason on failure, together with the empty record.
LivpArchive readLivpArchive(const QString &path, const CancelFlag &cancel, QString *error);

// Copies or inflates one entry of an archive read before into outputPath, checking the entry's size and
// CRC-32 and that the archive did not change since `archive` was read. The output path is replaced only
// on success; on failure it is left as it was. The archive itself is never the output.
bool extractLivpEntry(const QString &archivePath, const LivpArchive &archive, const LivpEntry &entry,
                      const QString &outputPath, const CancelFlag &cancel, QString *error);

// Places where a read or an extraction calls the probe of its thread, so that tests can change the archive
// or set the token between two steps. `value` is the entry index (BeforeEntry) or the number of compressed
// bytes consumed so far (BeforeChunk, AfterPayload), else 0.
enum class LivpProbePoint { BeforeDirectoryRead, BeforeEntry, AfterEntries, BeforeChunk, AfterPayload };
using LivpProbe = std::function<void(LivpProbePoint point, qint64 value)>;

// Installs the probe for the calling thread only (an empty function removes it). For tests.
void setLivpProbeForTesting(LivpProbe probe);
