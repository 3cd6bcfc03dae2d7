#pragma once

#include <QByteArray>
#include <QtGlobal>

// Unsigned integers read from raw bytes in a fixed byte order, for the file-format readers (ISO boxes,
// JPEG segments, ZIP records, TIFF structures). Nothing here checks bounds: the callers have already made
// sure that the bytes are there.
namespace byte_order {

inline quint16 be16(const char *p)
{
    const auto *b = reinterpret_cast<const uchar *>(p);
    return quint16((b[0] << 8) | b[1]);
}

inline quint32 be32(const char *p)
{
    return (quint32(be16(p)) << 16) | be16(p + 2);
}

inline quint64 be64(const char *p)
{
    return (quint64(be32(p)) << 32) | be32(p + 4);
}

inline quint16 le16(const char *p)
{
    const auto *b = reinterpret_cast<const uchar *>(p);
    return quint16(b[0] | (b[1] << 8));
}

inline quint32 le32(const char *p)
{
    return quint32(le16(p)) | (quint32(le16(p + 2)) << 16);
}

inline quint64 le64(const char *p)
{
    return quint64(le32(p)) | (quint64(le32(p + 4)) << 32);
}

// In the byte order chosen at run time (TIFF structures say theirs in their first two bytes).
inline quint16 u16(const char *p, bool bigEndian) { return bigEndian ? be16(p) : le16(p); }
inline quint32 u32(const char *p, bool bigEndian) { return bigEndian ? be32(p) : le32(p); }

// The same at an offset into a buffer.
inline quint16 be16(const QByteArray &buffer, qint64 at) { return be16(buffer.constData() + at); }
inline quint32 be32(const QByteArray &buffer, qint64 at) { return be32(buffer.constData() + at); }
inline quint64 be64(const QByteArray &buffer, qint64 at) { return be64(buffer.constData() + at); }
inline quint16 le16(const QByteArray &buffer, qint64 at) { return le16(buffer.constData() + at); }
inline quint32 le32(const QByteArray &buffer, qint64 at) { return le32(buffer.constData() + at); }
inline quint64 le64(const QByteArray &buffer, qint64 at) { return le64(buffer.constData() + at); }

} // namespace byte_order
