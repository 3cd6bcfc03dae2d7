#pragma once

#include <QByteArray>
#include <QVector>

#include <memory>

// Builds TIFF structures (as found in Exif blocks and maker notes) in either byte order. Entries keep the
// order they were added in (so duplicate tags and unsorted directories can be written on purpose); values
// longer than four bytes go to a data area after their directory, and sub-directories follow after that.
//
//     TiffIfd exif;
//     exif.rational(0x829D, 28, 10);
//     TiffIfd ifd0;
//     ifd0.ascii(0x010F, "Nova").subIfd(0x8769, exif);
//     QByteArray block = tiffwriter::exifBlock(ifd0, tiffwriter::BigEndian);
class TiffIfd
{
public:
    enum Type : quint16 {
        Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SByte = 6, Undefined = 7, SShort = 8,
        SLong = 9, SRational = 10, Float = 11, Double = 12
    };

    // ASCII text; a terminating zero byte is added unless `terminate` is false.
    TiffIfd &ascii(quint16 tag, const QByteArray &text, bool terminate = true);
    TiffIfd &byteValue(quint16 tag, quint8 value);
    TiffIfd &shortValue(quint16 tag, quint16 value);
    TiffIfd &longValue(quint16 tag, quint32 value);
    TiffIfd &slongValue(quint16 tag, qint32 value);
    TiffIfd &rational(quint16 tag, quint32 numerator, quint32 denominator);
    TiffIfd &srational(quint16 tag, qint32 numerator, qint32 denominator);
    TiffIfd &undefined(quint16 tag, const QByteArray &bytes);
    // Any byte-sized type (BYTE, ASCII, SBYTE, UNDEFINED) holding exactly these bytes.
    TiffIfd &bytes(quint16 tag, Type type, const QByteArray &bytes);
    // Any type, one element per value (a rational packs the numerator in the high 32 bits), written in the
    // file's byte order; the count is the number of elements.
    TiffIfd &values(quint16 tag, Type type, const QVector<quint64> &elements);
    // An entry written exactly as given: the 4-byte value field holds `valueField` in the file's byte order.
    TiffIfd &rawEntry(quint16 tag, quint16 type, quint32 count, quint32 valueField);
    // A LONG entry holding the offset of `child`, laid out after this directory's data.
    TiffIfd &subIfd(quint16 tag, const TiffIfd &child);

    int entryCount() const { return m_entries.size(); }

private:
    friend struct TiffLayout;
    struct Entry {
        quint16 tag = 0;
        quint16 type = 0;
        quint32 count = 0;
        QByteArray rawBytes;          // byte-sized types
        QVector<quint64> elements;    // multi-byte types, element size from the type
        bool raw = false;             // value field written verbatim
        quint32 valueField = 0;
        std::shared_ptr<TiffIfd> child;
    };
    QVector<Entry> m_entries;
};

namespace tiffwriter {

enum ByteOrder { LittleEndian, BigEndian };

// A TIFF structure: header ("II"/"MM", 42, IFD0 offset 8) and the directories.
QByteArray tiff(const TiffIfd &ifd0, ByteOrder order);
// "Exif" 00 00 followed by tiff(ifd0, order).
QByteArray exifBlock(const TiffIfd &ifd0, ByteOrder order);
// An Apple maker note: "Apple iOS" 00, 00 01, "MM" and a big-endian directory at offset 14 whose value
// offsets count from the maker note's first byte.
QByteArray appleMakerNote(const TiffIfd &ifd);

// Patches a 16-bit or 32-bit value at `offset` in the given byte order (for damaged-structure cases).
void put16(QByteArray &bytes, int offset, quint16 value, ByteOrder order);
void put32(QByteArray &bytes, int offset, quint32 value, ByteOrder order);

} // namespace tiffwriter

// Tag numbers of the Exif tags that fixtures write (AppleContentIdentifier lives in Apple's maker note).
namespace exiftag {
constexpr quint16 Make = 0x010F;
constexpr quint16 Model = 0x0110;
constexpr quint16 Orientation = 0x0112;
constexpr quint16 DateTime = 0x0132;
constexpr quint16 ExifIfdPointer = 0x8769;
constexpr quint16 ExposureTime = 0x829A;
constexpr quint16 FNumber = 0x829D;
constexpr quint16 IsoSpeed = 0x8827;
constexpr quint16 DateTimeOriginal = 0x9003;
constexpr quint16 DateTimeDigitized = 0x9004;
constexpr quint16 OffsetTime = 0x9010;
constexpr quint16 OffsetTimeOriginal = 0x9011;
constexpr quint16 OffsetTimeDigitized = 0x9012;
constexpr quint16 MakerNote = 0x927C;
constexpr quint16 FocalLength = 0x920A;
constexpr quint16 PixelXDimension = 0xA002;
constexpr quint16 PixelYDimension = 0xA003;
constexpr quint16 FocalLength35mm = 0xA405;
constexpr quint16 LensModel = 0xA434;
constexpr quint16 AppleContentIdentifier = 0x0011;
} // namespace exiftag
