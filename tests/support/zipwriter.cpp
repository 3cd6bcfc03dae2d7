/*
 * Serializes an archive description into ZIP bytes in file order: leading bytes, local headers
 * with their data, the central directory, the optional ZIP64 records and the end record. While
 * writing, write() notes the real offsets, sizes and checksums in a Layout, and the later records
 * take their default values from it. Overrides change just the fields as written, so the Layout
 * still tells where things really are. writeFile() and build() run the same write() on a file or a
 * memory buffer.
 */
#include "zipwriter.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace zipwriter {

namespace {

// Placed in a 32-bit or 16-bit field, these tell a reader to look for the real value in the ZIP64
// data.
constexpr quint32 kMarker32 = 0xFFFFFFFFu;
constexpr quint16 kMarker16 = 0xFFFF;

// Little-endian record assembly.
class Record {
public:
    // The parameter's type fixes how many bytes are written, so size must equal sizeof(T).
    // u32(0x04034b50) appends 50 4b 03 04.
    Record &u16(quint16 v) { return raw(&v, 2); }
    Record &u32(quint32 v) { return raw(&v, 4); }
    Record &u64(quint64 v) { return raw(&v, 8); }
    Record &bytes(const QByteArray &b)
    {
        m_data += b;
        return *this;
    }
    const QByteArray &data() const { return m_data; }

private:
    template<typename T>
    Record &raw(T *v, int size)
    {
        const T le = qToLittleEndian(*v);
        m_data.append(reinterpret_cast<const char *>(&le), size);
        return *this;
    }
    QByteArray m_data;
};

bool put(QIODevice *device, const QByteArray &bytes)
{
    // A short write counts as a failure.
    return device->write(bytes) == bytes.size();
}

// Leaves length zero bytes; a file gets a hole, a buffer zero padding.
bool skip(QIODevice *device, qint64 length)
{
    // Seeking writes nothing by itself in a file; the records that follow extend the file past the
    // hole. Zero or negative lengths succeed without moving.
    return length <= 0 || device->seek(device->pos() + length);
}

quint32 crc32OfZeros(qint64 length)
{
    const QByteArray zeros(1 << 20, '\0');
    uLong crc = crc32(0L, Z_NULL, 0);
    while (length > 0) {
        const qint64 part = qMin<qint64>(length, zeros.size());
        crc = crc32(crc, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(part));
        length -= part;
    }
    return quint32(crc);
}

// Builds the block as id 0x0001, a 16-bit data size and the 64-bit values. The size is taken after
// trimming: two values give size 16, and with trim 4 the size says 12 and the last value lacks its
// upper half. A trim larger than the data leaves an empty block.
QByteArray zip64Block(const QList<quint64> &values, int trim)
{
    Record data;
    for (quint64 v : values)
        data.u64(v);
    QByteArray bytes = data.data();
    bytes.chop(qMin(trim, bytes.size()));
    Record block;
    block.u16(0x0001).u16(quint16(bytes.size())).bytes(bytes);
    return block.data();
}

} // namespace

Entry storedEntry(const QByteArray &name, const QByteArray &data)
{
    Entry entry;
    entry.name = name;
    entry.data = data;
    entry.method = 0;
    return entry;
}

// Only the method is set here. The entry keeps its plain data, which write() compresses and from
// which it takes the CRC and the uncompressed size.
Entry deflatedEntry(const QByteArray &name, const QByteArray &data)
{
    Entry entry = storedEntry(name, data);
    entry.method = 8;
    return entry;
}

// Returns an empty array on failure. This can't be mistaken for a result, as even empty input
// deflates to a few bytes.
QByteArray rawDeflate(const QByteArray &data, int level)
{
    z_stream stream{};
    // Negative window bits make zlib leave out its header and trailer, as ZIP entries require.
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // deflateBound() gives the largest possible output, so a single deflate() call with Z_FINISH
    // can complete the stream.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return rc == Z_STREAM_END ? out : QByteArray();
}

quint32 crc32Of(const QByteArray &data)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// Stops at the first failed write and returns false, leaving what was already written on the
// device. *layout is assigned only on success.
bool write(QIODevice *device, const Archive &archive, Layout *layout)
{
    Layout out;
    if (!put(device, archive.leadingBytes))
        return false;

    for (const Entry &entry : archive.entries) {
        // A zero fill takes precedence over data, while an explicit payload replaces only the
        // bytes written. With zeroFill 1000 and a 5-byte payload, the compressed size is 5, but
        // the uncompressed size and the CRC are those of 1000 zeros.
        const bool zeroFilled = entry.zeroFill > 0;
        QByteArray payload;
        if (entry.payload)
            payload = *entry.payload;
        else if (!zeroFilled)
            payload = entry.method == 8 ? rawDeflate(entry.data) : entry.data;
        const qint64 compressed = zeroFilled && !entry.payload ? entry.zeroFill : payload.size();
        const qint64 uncompressed = zeroFilled ? entry.zeroFill : entry.data.size();
        const quint32 crc = zeroFilled ? crc32OfZeros(entry.zeroFill) : crc32Of(entry.data);
        // A consistent writer puts the same (possibly overridden) values in both headers.
        const quint32 declaredCrc = entry.crc.value_or(crc);
        const quint64 declaredCompressed = entry.compressedSize.value_or(quint64(compressed));
        const quint64 declaredUncompressed = entry.uncompressedSize.value_or(quint64(uncompressed));
        const quint16 flags = entry.flags | (entry.dataDescriptor ? 0x0008 : 0);
        const QByteArray localName = entry.localName.value_or(entry.name);

        QByteArray localExtra;
        if (entry.localZip64) {
            // With a data descriptor the real sizes follow the data, so the block holds two zeros.
            // Otherwise the uncompressed size comes first, the reverse of the order in the header.
            QList<quint64> sizes{0, 0};
            if (!entry.dataDescriptor)
                sizes = {declaredUncompressed, declaredCompressed};
            localExtra = zip64Block(sizes, 0);
        }
        localExtra += entry.localExtra;
        // The descriptor's zero wins over the ZIP64 marker. Without either, a value beyond 32 bits
        // keeps only its low half: 0x100000005 is written as 5.
        const auto localSize = [&](quint64 value) -> quint32 {
            if (entry.dataDescriptor)
                return 0;
            return entry.localZip64 ? kMarker32 : quint32(value);
        };

        // Taken before the header is written, as the central directory must point at the
        // signature. The data offset is taken after the header, name and extra bytes.
        out.localHeaderOffsets << device->pos();
        Record local;
        local.u32(entry.localSignature)
            .u16(entry.versionNeeded)
            .u16(entry.localFlags.value_or(flags))
            .u16(entry.localMethod.value_or(entry.method))
            .u16(0x6000)  // 12:00
            .u16(0x5a21)  // 2025-01-01
            .u32(entry.localCrc.value_or(entry.dataDescriptor ? 0 : declaredCrc))
            .u32(entry.localCompressedSize.value_or(localSize(declaredCompressed)))
            .u32(entry.localUncompressedSize.value_or(localSize(declaredUncompressed)))
            .u16(entry.localNameLength.value_or(quint16(localName.size())))
            .u16(entry.localExtraLength.value_or(quint16(localExtra.size())))
            .bytes(localName)
            .bytes(localExtra);
        if (!put(device, local.data()))
            return false;
        out.dataOffsets << device->pos();
        // The true values are kept, not the declared ones; the directory loop applies the
        // overrides again itself.
        out.compressedSizes << compressed;
        out.crcs << crc;
        if (zeroFilled && !entry.payload) {
            if (!skip(device, entry.zeroFill))
                return false;
        } else if (!put(device, payload)) {
            return false;
        }
        if (entry.dataDescriptor) {
            Record descriptor;
            if (entry.descriptorSignature)
                descriptor.u32(0x08074b50);
            descriptor.u32(declaredCrc);
            // Sizes are 8 bytes wide with a local ZIP64 block and 4 bytes otherwise. With the
            // signature that makes a descriptor of 24 or 16 bytes.
            if (entry.localZip64)
                descriptor.u64(declaredCompressed).u64(declaredUncompressed);
            else
                descriptor.u32(quint32(declaredCompressed)).u32(quint32(declaredUncompressed));
            if (!put(device, descriptor.data()))
                return false;
        }
    }

    if (!skip(device, archive.gapBeforeDirectory))
        return false;
    out.directoryOffset = device->pos();

    QList<int> order = archive.directoryOrder;
    // A given order may leave entries out or list one twice, and the entry count in the end
    // records follows it. Its values must be valid indexes into entries, since at() doesn't allow
    // others.
    if (order.isEmpty()) {
        for (int i = 0; i < archive.entries.size(); ++i)
            order << i;
    }
    Record directory;
    for (int index : order) {
        const Entry &entry = archive.entries.at(index);
        const quint64 compressed = entry.compressedSize.value_or(quint64(out.compressedSizes.at(index)));
        const quint64 uncompressed = entry.uncompressedSize.value_or(
            entry.zeroFill > 0 ? quint64(entry.zeroFill) : quint64(entry.data.size()));
        const quint64 offset = entry.localHeaderOffset.value_or(quint64(out.localHeaderOffsets.at(index)));
        const quint16 flags = entry.flags | (entry.dataDescriptor ? 0x0008 : 0);

        // Readers find these values by position, so the order is fixed and only flagged fields
        // take a place. Uncompressed plus Offset gives 16 bytes: the size, then the offset.
        QList<quint64> zip64Values;
        if (entry.zip64Fields & Zip64Uncompressed)
            zip64Values << uncompressed;
        if (entry.zip64Fields & Zip64Compressed)
            zip64Values << compressed;
        if (entry.zip64Fields & Zip64Offset)
            zip64Values << offset;
        QByteArray extra;
        if (entry.zip64Fields != 0) {
            // With zip64Blocks at 0 the markers stay in the header but no block supplies the
            // values.
            for (int i = 0; i < entry.zip64Blocks; ++i)
                extra += zip64Block(zip64Values, entry.zip64BlockTrim);
        }
        extra += entry.centralExtra;
        // Uses the same bits as the list above, so a marked field and its 64-bit value go
        // together.
        const auto field = [&](int bit, quint64 value) {
            return (entry.zip64Fields & bit) ? kMarker32 : quint32(value);
        };

        directory.u32(entry.centralSignature)
            .u16(entry.versionMadeBy)
            .u16(entry.versionNeeded)
            .u16(flags)
            .u16(entry.centralMethod.value_or(entry.method))
            .u16(0x6000)
            .u16(0x5a21)
            .u32(entry.crc.value_or(out.crcs.at(index)))
            .u32(field(Zip64Compressed, compressed))
            .u32(field(Zip64Uncompressed, uncompressed))
            .u16(entry.nameLength.value_or(quint16(entry.name.size())))
            .u16(entry.extraLength.value_or(quint16(extra.size())))
            .u16(entry.commentLength.value_or(quint16(entry.comment.size())))
            .u16(entry.diskStart)
            .u16(entry.internalAttributes)
            .u32(entry.externalAttributes)
            .u32(field(Zip64Offset, offset))
            .bytes(entry.name)
            .bytes(extra)
            .bytes(entry.comment);
    }
    directory.bytes(archive.directoryPadding);
    // The directory is assembled in memory and written at once, so its size, padding included, is
    // simply the length of the record.
    if (!put(device, directory.data()))
        return false;
    out.directorySize = directory.data().size();

    const quint64 count = quint64(order.size());
    if (archive.zip64) {
        out.zip64RecordOffset = device->pos();
        Record record;
        record.u32(archive.zip64Signature)
            .u64(archive.zip64RecordSize.value_or(quint64(44 + archive.zip64ExtensibleData.size())))
            .u16(45)
            .u16(45)
            .u32(archive.zip64DiskNumber.value_or(0))
            .u32(archive.zip64DirectoryDisk.value_or(0))
            .u64(archive.zip64EntriesOnDisk.value_or(count))
            .u64(archive.zip64TotalEntries.value_or(count))
            .u64(archive.zip64DirectorySize.value_or(quint64(out.directorySize)))
            .u64(archive.zip64DirectoryOffset.value_or(quint64(out.directoryOffset)))
            .bytes(archive.zip64ExtensibleData);
        // The locator directly follows the record, where readers expect it just before the end
        // record, and gives the record's offset.
        if (archive.writeLocator) {
            record.u32(archive.locatorSignature)
                .u32(archive.locatorDisk.value_or(0))
                .u64(archive.locatorRecordOffset.value_or(quint64(out.zip64RecordOffset)))
                .u32(archive.locatorTotalDisks.value_or(1));
        }
        if (!put(device, record.data()))
            return false;
    }

    // A marker needs both the zip64 switch and the field's bit. Otherwise the value is cut to the
    // field's width, so a count of 65537 is written as 1. An explicit override in the record below
    // beats both.
    const auto endField16 = [&](int bit, quint64 value) {
        return archive.zip64 && (archive.zip64EndFields & bit) ? kMarker16 : quint16(value);
    };
    const auto endField32 = [&](int bit, quint64 value) {
        return archive.zip64 && (archive.zip64EndFields & bit) ? kMarker32 : quint32(value);
    };
    out.endRecordOffset = device->pos();
    Record end;
    end.u32(archive.endSignature)
        .u16(archive.diskNumber.value_or(0))
        .u16(archive.directoryDisk.value_or(0))
        .u16(archive.entriesOnDisk.value_or(endField16(Zip64EndCount, count)))
        .u16(archive.totalEntries.value_or(endField16(Zip64EndCount, count)))
        .u32(archive.directorySize.value_or(endField32(Zip64EndSize, quint64(out.directorySize))))
        .u32(archive.directoryOffset.value_or(endField32(Zip64EndOffset, quint64(out.directoryOffset))))
        .u16(archive.commentLength.value_or(quint16(archive.comment.size())))
        .bytes(archive.comment)
        .bytes(archive.trailingBytes);
    if (!put(device, end.data()))
        return false;
    // Equals the total length, trailing bytes included, because writing began at position 0.
    out.size = device->pos();
    if (layout)
        *layout = out;
    return true;
}

bool writeFile(const QString &path, const Archive &archive, Layout *layout)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // QFile buffers its writes, so an error such as a full disk may show up only in flush().
    return write(&file, archive, layout) && file.flush();
}

// Returns an empty array when writing fails. A successful result is never empty, since the end
// record is written even without entries.
QByteArray build(const Archive &archive, Layout *layout)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!write(&buffer, archive, layout))
        return QByteArray();
    buffer.close();
    return bytes;
}

} // namespace zipwriter
