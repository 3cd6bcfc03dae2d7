#pragma once

#include "media/cancelflag.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

class QIODevice;

// The shooting parameters that the information dialog shows. Every field keeps its empty value when the
// photo does not carry it, or carries it in a form that cannot be trusted.
struct ExifMetadata {
    QString make;
    QString model;
    QString lens;
    QDateTime captureTime;        // DateTimeOriginal, else DateTime, as local time
    double fNumber = 0;
    double exposureTime = 0;      // seconds
    int iso = 0;
    double focalLength = 0;       // millimetres
    double focalLength35mm = 0;   // millimetres, a whole number
    int orientation = 0;          // 1 to 8, else 0
};

// An "Exif block" is the six bytes "Exif" 00 00 followed by a TIFF structure; TIFF offsets count from the
// first byte after the six. None of these functions fails loudly: anything missing or damaged gives the
// empty block or empty fields. All are stateless and may run on any thread.

// The Exif block of a JPEG (first Exif APP1 within the first 2 MiB) or of an ISO base media file.
QByteArray exifSegmentForFile(const QString &path, const CancelFlag &cancel = {});
// The Exif item of an ISO base media file (HEIC, HEIF, AVIF), read through meta/iinf/iloc from offset 0 of
// an open, seekable device, whatever its current position.
QByteArray heifExifSegment(QIODevice *device, const CancelFlag &cancel = {});
ExifMetadata parseExifSegment(const QByteArray &segment);
ExifMetadata readExifMetadata(const QString &path, const CancelFlag &cancel = {});

QString exifCameraText(const ExifMetadata &metadata);
// Decimals are written with the decimal sign of the locale given (the interface language's where shown).
QString exifFNumberText(double fNumber, const QLocale &locale = QLocale::c());
QString exifExposureText(double seconds, const QLocale &locale = QLocale::c());
QString exifFocalText(const ExifMetadata &metadata, const QLocale &locale = QLocale::c());

// Bounds-checked access to a TIFF structure in either byte order, shared by the Exif readers.
class TiffView
{
public:
    enum class ByteOrder { LittleEndian, BigEndian };

    // The TIFF structure of an Exif block (the bytes after its six-byte prefix), without copying: the block
    // must outlive the view. Not valid unless the block has the prefix, a byte order mark, 42 and 4+ bytes.
    static TiffView fromExifBlock(const QByteArray &block);
    TiffView(const QByteArray &data, ByteOrder order);
    TiffView() = default;

    bool isValid() const { return m_valid; }
    ByteOrder byteOrder() const { return m_order; }
    const QByteArray &data() const { return m_data; }
    qint64 size() const { return m_data.size(); }

    // Whether [offset, offset + length) lies inside the data.
    bool contains(qint64 offset, qint64 length) const;
    bool readU16(qint64 offset, quint16 *value) const;
    bool readU32(qint64 offset, quint32 *value) const;

    // The offset of the first 12-byte entry with this tag in the IFD at ifdOffset, or -1 when the tag is
    // absent or the IFD is not usable (entry count outside 1..1024, or entries passing the end).
    int findEntry(qint64 ifdOffset, quint16 tag) const;

private:
    QByteArray m_data;
    ByteOrder m_order = ByteOrder::LittleEndian;
    bool m_valid = false;
};
