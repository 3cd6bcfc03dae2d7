// Temporary stand-ins until the container box readers land; only what the Exif readers link against.
#include "media/containerboxes.h"

#include <QUuid>

// Splits a buffer range into size-prefixed boxes and, separately, reduces identifier bytes to
// canonical UUID text. The box walk reads big-endian sizes through this helper, which checks no
// bounds, so four bytes must be known to remain.
static quint32 stubBe32(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

bool listChildBoxes(const QByteArray &buffer, int start, int end, QVector<BoxEntry> &entries)
{
    if (start < 0 || end > buffer.size())
        return false;
    while (start < end) {
        const qint64 remaining = qint64(end) - start;
        // Entries already in the list from earlier calls count towards the cap too.
        if (remaining < 8 || entries.size() > 4095)
            return false;
        quint64 size = stubBe32(buffer, start);
        int header = 8;
        if (size == 1) {
            if (remaining < 16)
                return false;
            size = (quint64(stubBe32(buffer, start + 8)) << 32) | stubBe32(buffer, start + 12);
            header = 16;
        } else if (size == 0) {
            size = quint64(remaining);
        }
        // Keeps the int casts below exact and makes each pass advance; a 64-bit size of 0 fails
        // here, being under 16.
        if (size < quint64(header) || size > quint64(remaining))
            return false;
        entries.append(BoxEntry{start + header, start + int(size), buffer.mid(start + 4, 4)});
        start += int(size);
    }
    return true;
}

QString normalizedContentIdentifier(const QByteArray &raw)
{
    if (raw.isNull())
        return {};
    const int zero = raw.indexOf('\0');
    QString text = QString::fromLatin1(zero >= 0 ? raw.left(zero) : raw);
    text.remove(QChar(0));
    text = text.trimmed();
    // Braced and lower-case spellings give the same result; text that is no UUID, or the all-zero
    // one, gives an empty string.
    const QUuid uuid(text);
    if (uuid.isNull())
        return {};
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}
