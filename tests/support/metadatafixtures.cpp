/*
 * Gets photo metadata through external tools and handles PNG chunks directly. Both tool wrappers
 * share one runner, and the tag map is parsed from exiv2's text output. Chunks built here can be
 * placed in a saved PNG, and the text reader walks a file chunk by chunk to get its texts back.
 */
#include "support/metadatafixtures.h"

#include "support/fixtureprogram.h"

#include <QBuffer>
#include <QFile>
#include <QtDebug>

namespace metadata_fixtures {

namespace {

QByteArray run(const QString &program, const QStringList &arguments)
{
    QByteArray out;
    QString error;
    if (!fixture_program::run(program, arguments, &error, &out)) {
        qWarning().noquote() << error;
        return QByteArray();
    }
    // Null means the run failed, so a successful run without output gives an empty array that is
    // not null.
    return out.isNull() ? QByteArray("") : out;
}

// The CRC-32 that PNG uses, worked out bit by bit with the reflected polynomial.
quint32 pngCrc(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

} // namespace

QByteArray exiv2(const QStringList &arguments)
{
    return run(QStringLiteral("exiv2"), arguments);
}

QByteArray exiftool(const QStringList &arguments)
{
    return run(QStringLiteral("exiftool"), arguments);
}

QMap<QString, QString> metadataTags(const QString &path)
{
    QMap<QString, QString> tags;
    const QList<QByteArray> lines = exiv2({QStringLiteral("-PEIXkt"), path}).split('\n');
    for (const QByteArray &line : lines) {
        const QString text = QString::fromUtf8(line);
        const int gap = text.indexOf(QLatin1Char(' '));
        // The first space ends the key, and trimmed() drops the padding before the value. Lines
        // without a key are skipped, so a failed run gives an empty map.
        if (gap > 0 && !tags.contains(text.left(gap)))
            tags.insert(text.left(gap), text.mid(gap).trimmed());
    }
    return tags;
}

QByteArray bigEndian(quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    // The length covers the data alone, the CRC the type and the data.
    return bigEndian(quint32(data.size())) + type + data + bigEndian(pngCrc(type + data));
}

QByteArray zlibStream(const QByteArray &bytes)
{
    // qCompress puts a four-byte length before the zlib stream, which PNG does not hold.
    return qCompress(bytes).mid(4);
}

bool savePngWithChunks(const QImage &picture, const QString &path, const QByteArray &chunks)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return false;
    // 33 is the 8-byte signature plus the header chunk: 4 length, 4 type, 13 data and 4 CRC bytes.
    png.insert(33, chunks);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}

QMap<QString, QString> pngText(const QString &path)
{
    QMap<QString, QString> texts;
    const QByteArray png = readAll(path);
    for (int at = 8; at + 12 <= png.size();) {
        const QByteArray header = png.mid(at, 4);
        const int length = int((quint32(uchar(header[0])) << 24) | (quint32(uchar(header[1])) << 16)
                               | (quint32(uchar(header[2])) << 8) | quint32(uchar(header[3])));
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray data = png.mid(at + 8, length);
        at += length + 12;
        const int end = data.indexOf('\0');
        const QString keyword = QString::fromLatin1(data.left(end));
        if (type == "tEXt") {
            texts.insert(keyword, QString::fromLatin1(data.mid(end + 1)));
        } else if (type == "zTXt") {
            // Skips the keyword's zero and the compression method byte. PNG lacks the length
            // prefix qUncompress expects, so 1 MiB is given as the expected size.
            texts.insert(keyword, QString::fromLatin1(qUncompress(bigEndian(1 << 20) + data.mid(end + 2))));
        } else if (type == "iTXt") {
            // After the keyword's zero come the compression flag, the method, then the language
            // tag and translated keyword, each ended by a zero, and last the text.
            const bool compressed = data.at(end + 1) != 0;
            const int language = data.indexOf('\0', end + 3);
            const QByteArray text = data.mid(data.indexOf('\0', language + 1) + 1);
            texts.insert(keyword, QString::fromUtf8(compressed ? qUncompress(bigEndian(1 << 20) + text) : text));
        }
    }
    return texts;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace metadata_fixtures
