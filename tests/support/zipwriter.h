#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QIODevice;

// Builds ZIP and ZIP64 archives for tests, with a switch for every field a reader checks, so that one good
// archive can be bent into each broken shape. Defaults give a well-formed archive; every std::optional left
// empty means "the value a correct writer would put there".
namespace zipwriter {

// Which 32-bit fields of a central header are replaced by the 0xFFFFFFFF marker and supplied by a ZIP64
// extra block (in the order uncompressed size, compressed size, local header offset).
enum Zip64Field { Zip64Uncompressed = 1, Zip64Compressed = 2, Zip64Offset = 4, Zip64All = 7 };

// Which fields of the end of central directory record hold their ZIP64 markers.
enum Zip64EndField { Zip64EndCount = 1, Zip64EndSize = 2, Zip64EndOffset = 4, Zip64EndAll = 7 };

struct Entry {
    QByteArray name;
    QByteArray data;            // the uncompressed content
    quint16 method = 0;         // 0 stored, 8 deflate (raw deflate of data); any other value stores data as is
    std::optional<QByteArray> payload; // bytes written as the entry's data instead of the stored/deflated form
    qint64 zeroFill = 0;        // > 0: the content is this many zero bytes, written as a hole (stored only)

    quint16 flags = 0;          // general purpose flags, central and local
    bool dataDescriptor = false; // sets flag bit 3, writes zero CRC and sizes locally and a descriptor after the data
    bool descriptorSignature = true;

    // Central directory header.
    quint32 centralSignature = 0x02014b50;
    quint16 versionMadeBy = 0x031e; // Unix, 3.0
    quint16 versionNeeded = 20;
    quint16 diskStart = 0;
    quint16 internalAttributes = 0;
    quint32 externalAttributes = 0x81a40000; // regular file, 0644
    std::optional<quint16> centralMethod;
    // Declared CRC and sizes, written in both headers and the descriptor (default: the true values);
    // the local* fields below override the local header alone.
    std::optional<quint32> crc;
    std::optional<quint64> compressedSize;
    std::optional<quint64> uncompressedSize;
    std::optional<quint64> localHeaderOffset;  // central value before ZIP64 placement
    std::optional<quint16> nameLength;         // length fields as written (the bytes stay as given)
    std::optional<quint16> extraLength;
    std::optional<quint16> commentLength;
    QByteArray comment;
    QByteArray centralExtra;                   // raw blocks after the ZIP64 block
    int zip64Fields = 0;                       // Zip64Field bits
    int zip64Blocks = 1;                       // copies of the ZIP64 block when zip64Fields != 0
    int zip64BlockTrim = 0;                    // bytes cut from the end of the ZIP64 block's data

    // Local file header.
    quint32 localSignature = 0x04034b50;
    std::optional<quint16> localFlags;
    std::optional<quint16> localMethod;
    std::optional<quint32> localCrc;
    std::optional<quint32> localCompressedSize;   // written as is (32 bits)
    std::optional<quint32> localUncompressedSize;
    std::optional<QByteArray> localName;
    std::optional<quint16> localNameLength;
    std::optional<quint16> localExtraLength;
    bool localZip64 = false;                      // 0xFFFFFFFF local sizes with a local ZIP64 block
    QByteArray localExtra;                        // raw blocks after the local ZIP64 block
};

struct Archive {
    QList<Entry> entries;
    QByteArray leadingBytes;              // written before the first local header
    QList<int> directoryOrder;            // indexes of entries listed in the central directory (default: all)
    qint64 gapBeforeDirectory = 0;        // zero bytes (a hole in files) between the last entry and the directory
    QByteArray directoryPadding;          // bytes after the last central header, counted in the directory size

    // End of central directory record.
    quint32 endSignature = 0x06054b50;
    std::optional<quint16> diskNumber;
    std::optional<quint16> directoryDisk;
    std::optional<quint16> entriesOnDisk;
    std::optional<quint16> totalEntries;
    std::optional<quint32> directorySize;
    std::optional<quint32> directoryOffset;
    QByteArray comment;
    std::optional<quint16> commentLength;
    QByteArray trailingBytes;             // after the comment

    // ZIP64 end record and locator, written when zip64 is set.
    bool zip64 = false;
    int zip64EndFields = Zip64EndAll;     // Zip64EndField bits
    quint32 zip64Signature = 0x06064b50;
    std::optional<quint64> zip64RecordSize; // "size of the rest of the record"
    std::optional<quint32> zip64DiskNumber;
    std::optional<quint32> zip64DirectoryDisk;
    std::optional<quint64> zip64EntriesOnDisk;
    std::optional<quint64> zip64TotalEntries;
    std::optional<quint64> zip64DirectorySize;
    std::optional<quint64> zip64DirectoryOffset;
    QByteArray zip64ExtensibleData;
    bool writeLocator = true;
    quint32 locatorSignature = 0x07064b50;
    std::optional<quint32> locatorDisk;
    std::optional<quint64> locatorRecordOffset;
    std::optional<quint32> locatorTotalDisks;
};

// Where the parts of a written archive landed.
struct Layout {
    QList<qint64> localHeaderOffsets;
    QList<qint64> dataOffsets;
    QList<qint64> compressedSizes;
    QList<quint32> crcs;
    qint64 directoryOffset = 0;
    qint64 directorySize = 0;
    qint64 zip64RecordOffset = -1;
    qint64 endRecordOffset = 0;
    qint64 size = 0;
};

Entry storedEntry(const QByteArray &name, const QByteArray &data);
Entry deflatedEntry(const QByteArray &name, const QByteArray &data);

// Raw deflate (no zlib or gzip header) of data.
QByteArray rawDeflate(const QByteArray &data, int level = 6);
quint32 crc32Of(const QByteArray &data);

// Writes the archive to a device open for writing, from its current position 0.
bool write(QIODevice *device, const Archive &archive, Layout *layout = nullptr);
// Writes the archive to a file, replacing it; zero fills and gaps become holes.
bool writeFile(const QString &path, const Archive &archive, Layout *layout = nullptr);
QByteArray build(const Archive &archive, Layout *layout = nullptr);

} // namespace zipwriter
