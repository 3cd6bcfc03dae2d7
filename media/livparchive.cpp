/*
 * Reads a ZIP archive that must hold one photo and one movie, and unpacks either of them to a
 * file. Reading finds the end record, walks the central directory, checks each entry against its
 * local header and returns data offsets, sizes and a stamp of size and time. Extraction takes that
 * result back, reads the directory again on its own handle and goes on only if both agree. The
 * data is then copied or inflated in chunks into a temporary output, which replaces the target
 * after size, CRC and stamps have matched.
 */
#include "media/livparchive.h"

#include "media/byteorder.h"
#include "media/motionphoto.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <zlib.h>

#include <vector>

namespace {

// Bounds of what a live photo archive may be; everything outside them is refused before it costs work.
constexpr qint64 kMinArchiveSize = 22;
// Room for two entries of the largest size, 2 * 256 MiB, and 1 MiB for headers and directory.
constexpr qint64 kMaxArchiveSize = 537919488; // 513 MiB
constexpr qint64 kEndRecordSize = 22;
// The comment length is a 16-bit field, so this bounds how far from the end of the file the end
// record can start.
constexpr qint64 kMaxCommentSize = 65535;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kZip64EndRecordSize = 56;
constexpr int kCentralHeaderSize = 46;
constexpr qint64 kLocalHeaderSize = 30;
constexpr quint64 kMinEntries = 2;
// Beyond the photo and the movie, the remaining entries can only be folders, because the entry
// loop refuses other files.
constexpr quint64 kMaxEntries = 16;
constexpr quint64 kMaxDirectorySize = 65536;
constexpr int kMaxNameSize = 1024;
constexpr int kMaxExtraSize = 4096;
// Lies below kMarker32, so a size within this bound cannot be confused with the ZIP64 marker.
constexpr quint64 kMaxEntrySize = 268435456; // 256 MiB
constexpr qint64 kChunkSize = 65536;

constexpr quint32 kLocalHeaderSignature = 0x04034b50;
constexpr quint32 kCentralHeaderSignature = 0x02014b50;
constexpr quint32 kEndRecordSignature = 0x06054b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kZip64EndRecordSignature = 0x06064b50;
constexpr quint16 kZip64ExtraId = 0x0001;
// A 32-bit field with all bits set says that the real value is in the ZIP64 data.
constexpr quint32 kMarker32 = 0xFFFFFFFFu;
constexpr quint16 kMarker16 = 0xFFFF;
// Only bits 1 and 2 (deflate options), 3 (data descriptor) and 11 (UTF-8 names) may be set.
constexpr quint16 kForbiddenFlags = 0xF7F1;
constexpr quint16 kDataDescriptorFlag = 0x0008;
// The file type is the top four bits of a Unix mode, which ZIP keeps in the upper half of the
// external attributes: 0xA1FF0000 >> 28 gives 0xA.
constexpr quint32 kUnixSymlinkType = 0xA;

// Compared exactly with a suffix that is already in lower case and has no dot, so new items must
// be written the same way.
const char *const kPhotoSuffixes[] = {"jpg", "jpeg", "heic", "heif"};
const char *const kMovieSuffixes[] = {"mov", "mp4"};

// Held per thread: a probe set on one thread does not see archive work done on another.
thread_local LivpProbe t_probe;

void probe(LivpProbePoint point, qint64 value = 0)
{
    if (t_probe)
        t_probe(point, value);
}

using byte_order::le16;
using byte_order::le32;
using byte_order::le64;

// Returns false in all cases, so a refusal can set its text and leave in one statement. A null
// error is allowed and drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Size and modification time, the two facts by which a caller recognises that an archive did not change.
struct FileStamp {
    qint64 size = -1;
    qint64 modifiedMs = 0;
    bool operator==(const FileStamp &other) const { return size == other.size && modifiedMs == other.modifiedMs; }
};

FileStamp stampFromStat(const struct stat &st)
{
    FileStamp stamp;
    // Anything but a regular file gets size 0, which then falls below kMinArchiveSize and is
    // refused.
    stamp.size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
    // Whole milliseconds, with the rest cut off: 12 s and 345678901 ns become 12345.
    stamp.modifiedMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return stamp;
}

// Asked of the open handle, so that size and time describe the very file whose bytes are read.
bool stampOfOpenFile(const QFile &file, FileStamp *stamp)
{
    struct stat st;
    if (file.handle() < 0 || fstat(file.handle(), &st) != 0)
        return false;
    *stamp = stampFromStat(st);
    return true;
}

// Asks what the path names now, which can be another file than the one behind an open handle once
// the path has been replaced.
bool stampOfPath(const QString &path, FileStamp *stamp)
{
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *stamp = stampFromStat(st);
    return true;
}

// Loops because one read may deliver fewer bytes than asked for. On failure the buffer may be
// partly filled, so its content must not be used. The length is narrowed to int; callers bound it
// before calling.
bool readExactly(QFile &file, qint64 offset, qint64 length, QByteArray *out)
{
    if (offset < 0 || length < 0 || !file.seek(offset))
        return false;
    out->resize(int(length));
    qint64 done = 0;
    while (done < length) {
        const qint64 got = file.read(out->data() + done, length - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// Refuses names that could climb out of a folder, start at the root or be taken for a drive or a
// Windows path. Whole components are compared, so "a/../b" fails while "a..b" passes. Empty
// components are allowed, since a folder name such as "a/" ends in one.
bool isSafeName(const QByteArray &name)
{
    if (name.isEmpty() || name.size() > kMaxNameSize || name.contains('\0') || name.contains('\\')
        || name.contains(':') || name.startsWith('/'))
        return false;
    const QList<QByteArray> components = name.split('/');
    for (const QByteArray &component : components) {
        if (component == "." || component == "..")
            return false;
    }
    return true;
}

bool hasSuffixIn(const QString &suffix, const char *const *begin, const char *const *end)
{
    for (auto it = begin; it != end; ++it) {
        if (suffix == QLatin1String(*it))
            return true;
    }
    return false;
}

// Where the central directory lies, as the end record (or its ZIP64 form) declares it.
struct DirectoryLocation {
    quint64 count = 0;
    quint64 size = 0;
    quint64 offset = 0;
    qint64 end = 0; // where the directory must end: the start of the (ZIP64) end record
};

// Searches the tail of the file for the end record and follows the ZIP64 locator when a field
// holds a marker. The count, size and offset are handed over as declared; the caller has to bound
// them. After a failure the location may be partly filled.
bool locateDirectory(QFile &file, qint64 fileSize, DirectoryLocation *where, QString *error)
{
    const QString invalidDirectory = QStringLiteral("Invalid LIVP directory");
    const qint64 tailSize = qMin(fileSize, kEndRecordSize + kMaxCommentSize);
    const qint64 tailStart = fileSize - tailSize;
    QByteArray tail;
    if (!readExactly(file, tailStart, tailSize, &tail))
        return fail(error, invalidDirectory);

    // The record whose comment reaches exactly to the end of the file; the last such record wins.
    qint64 found = -1;
    // Going backwards meets the last match first, and comparing the comment length rejects
    // signature bytes that merely occur in other data. With a 10-byte comment the record lies at
    // tailSize - 32, where the length field must say 10.
    for (qint64 pos = tailSize - kEndRecordSize; pos >= 0; --pos) {
        const char *p = tail.constData() + pos;
        if (le32(p) == kEndRecordSignature && le16(p + 20) == tailSize - pos - kEndRecordSize) {
            found = pos;
            break;
        }
    }
    if (found < 0)
        return fail(error, invalidDirectory);
    const char *record = tail.constData() + found;
    // Archives split over several disks are refused: both disk numbers must be 0, and the entries
    // on this disk must equal the total.
    if (le16(record + 4) != 0 || le16(record + 6) != 0 || le16(record + 8) != le16(record + 10))
        return fail(error, invalidDirectory);

    const qint64 endOffset = tailStart + found;
    where->count = le16(record + 10);
    where->size = le32(record + 12);
    where->offset = le32(record + 16);
    where->end = endOffset;
    // One marker among the three fields is enough to require the ZIP64 records; an ordinary
    // archive is done here.
    if (where->count != kMarker16 && where->size != kMarker32 && where->offset != kMarker32)
        return true;

    const QString invalidLocator = QStringLiteral("Invalid LIVP ZIP64 locator");
    // The records lie back to back. With the end record at 1076, the locator starts at 1056 and
    // the ZIP64 end record must start at 1000.
    const qint64 locatorOffset = endOffset - kZip64LocatorSize;
    QByteArray locator;
    if (locatorOffset < 0 || !readExactly(file, locatorOffset, kZip64LocatorSize, &locator))
        return fail(error, invalidLocator);
    const char *l = locator.constData();
    const quint64 recordOffset = le64(l + 8);
    // The bound on recordOffset also keeps the addition of the record size below from wrapping,
    // whatever 64-bit value the file declares.
    if (le32(l) != kZip64LocatorSignature || le32(l + 4) != 0 || endOffset < kZip64EndRecordSize
        || recordOffset > quint64(endOffset - kZip64EndRecordSize) || le32(l + 16) != 1)
        return fail(error, invalidLocator);

    // The ZIP64 end record carries no extensible data: it ends exactly where the locator begins.
    const QString invalidZip64 = QStringLiteral("Invalid LIVP ZIP64 directory");
    QByteArray zip64;
    if (recordOffset + kZip64EndRecordSize != quint64(locatorOffset)
        || !readExactly(file, qint64(recordOffset), kZip64EndRecordSize, &zip64))
        return fail(error, invalidZip64);
    const char *z = zip64.constData();
    // The record's own size field leaves out the signature and itself, 4 + 8 bytes, so a 56-byte
    // record states 44.
    if (le32(z) != kZip64EndRecordSignature || le64(z + 4) != quint64(kZip64EndRecordSize - 12)
        || le32(z + 16) != 0 || le32(z + 20) != 0 || le64(z + 24) != le64(z + 32))
        return fail(error, invalidZip64);
    where->count = le64(z + 32);
    where->size = le64(z + 40);
    where->offset = le64(z + 48);
    where->end = qint64(recordOffset);
    return true;
}

// A half-open range from an entry's local header to the end of its data; ranges that merely touch
// do not overlap.
struct Span {
    quint64 begin = 0;
    quint64 end = 0;
};

// Reads the central directory of an archive already open for reading. On failure the record is untouched.
bool readOpenArchive(QFile &file, const CancelFlag &cancel, LivpArchive *result, QString *error)
{
    const QString invalidArchive = QStringLiteral("Invalid or oversized LIVP archive");
    FileStamp opened;
    if (!stampOfOpenFile(file, &opened) || opened.size < kMinArchiveSize || opened.size > kMaxArchiveSize)
        return fail(error, invalidArchive);
    QByteArray head;
    // The first entry must start at byte 0, so an archive with other data in front of it is
    // refused.
    if (!readExactly(file, 0, 4, &head) || le32(head.constData()) != kLocalHeaderSignature)
        return fail(error, invalidArchive);

    DirectoryLocation where;
    if (!locateDirectory(file, opened.size, &where, error))
        return false;
    // The directory must end exactly where the end record begins: with end 5000 and size 200 the
    // offset has to be 4800. The size is compared with the end first, so that the subtraction
    // cannot wrap.
    if (where.count < kMinEntries || where.count > kMaxEntries || where.size > kMaxDirectorySize
        || where.size > quint64(where.end) || where.offset != quint64(where.end) - where.size)
        return fail(error, QStringLiteral("LIVP directory exceeds limits"));

    probe(LivpProbePoint::BeforeDirectoryRead);
    QByteArray directory;
    if (!readExactly(file, qint64(where.offset), qint64(where.size), &directory))
        return fail(error, QStringLiteral("Truncated LIVP directory"));
    const QString incomplete = QStringLiteral("Incomplete or changed LIVP archive");
    // Taken after the directory bytes were read. Its time is the one returned to the caller, and
    // the closing stamp must still show it.
    FileStamp atDirectory;
    if (!stampOfOpenFile(file, &atDirectory))
        return fail(error, incomplete);

    const int directorySize = directory.size();
    const quint64 directoryOffset = where.offset;
    std::vector<Span> spans;
    LivpEntry photo;
    LivpEntry movie;
    bool havePhoto = false;
    bool haveMovie = false;
    // Start of the current record. It never passes directorySize, because a record is checked
    // against the remaining bytes before the position moves on.
    int pos = 0;
    for (quint64 index = 0; index < where.count; ++index) {
        probe(LivpProbePoint::BeforeEntry, qint64(index));
        if (isCancelled(cancel))
            return fail(error, QStringLiteral("Cancelled"));
        if (directorySize - pos < kCentralHeaderSize)
            return fail(error, QStringLiteral("Invalid LIVP entry"));
        const char *h = directory.constData() + pos;
        if (le32(h) != kCentralHeaderSignature)
            return fail(error, QStringLiteral("Invalid LIVP entry"));

        const quint16 flags = le16(h + 8);
        const quint16 method = le16(h + 10);
        const quint32 crc = le32(h + 16);
        // Held in 64 bits because a ZIP64 block may replace the sizes and the offset further down.
        quint64 compressed = le32(h + 20);
        quint64 uncompressed = le32(h + 24);
        const int nameSize = le16(h + 28);
        const int extraSize = le16(h + 30);
        const int commentSize = le16(h + 32);
        const quint16 diskStart = le16(h + 34);
        const quint32 externalAttributes = le32(h + 38);
        quint64 localOffset = le32(h + 42);
        // Cannot overflow an int: three 16-bit lengths and the fixed part come to at most 196651.
        const int recordSize = kCentralHeaderSize + nameSize + extraSize + commentSize;
        // Bit 0 of the flags marks encryption and is among the forbidden ones. Method 0 is stored
        // and 8 is deflate; the extraction handles just these two.
        if (nameSize > kMaxNameSize || extraSize > kMaxExtraSize || recordSize > directorySize - pos || diskStart != 0
            || (flags & kForbiddenFlags) != 0 || (method != 0 && method != 8)
            || (externalAttributes >> 28) == kUnixSymlinkType)
            return fail(error, QStringLiteral("Unsupported or unsafe LIVP entry"));

        const QByteArray name(h + kCentralHeaderSize, nameSize);
        if (!isSafeName(name))
            return fail(error, QStringLiteral("Unsafe LIVP entry name"));

        // Extra field: only the ZIP64 block matters; it supplies, in order, each value whose 32-bit field
        // holds the marker.
        const char *extra = h + kCentralHeaderSize + nameSize;
        bool sawZip64 = false;
        // Each block is a 2-byte id, a 2-byte size and its data. A step moves at least 4 bytes, so
        // blocks of size zero cannot stall the loop.
        for (int at = 0; at < extraSize;) {
            if (extraSize - at < 4)
                return fail(error, QStringLiteral("Invalid LIVP extra data"));
            const quint16 id = le16(extra + at);
            const int blockSize = le16(extra + at + 2);
            if (blockSize > extraSize - at - 4)
                return fail(error, QStringLiteral("Invalid LIVP extra data"));
            if (id == kZip64ExtraId) {
                if (sawZip64)
                    return fail(error, QStringLiteral("Invalid LIVP ZIP64 entry"));
                sawZip64 = true;
                const char *data = extra + at + 4;
                int used = 0;
                // A value without the marker is left alone and uses up no data. If only
                // localOffset holds the marker, an 8-byte block is enough and its first 8 bytes
                // are the offset.
                const auto take = [&](quint64 &value) {
                    if (value != kMarker32)
                        return true;
                    if (blockSize - used < 8)
                        return false;
                    value = le64(data + used);
                    used += 8;
                    return true;
                };
                // The order is fixed by the ZIP64 format and puts the uncompressed size first,
                // unlike the central header. The calls run left to right, each continuing where
                // the previous one stopped.
                if (!take(uncompressed) || !take(compressed) || !take(localOffset))
                    return fail(error, QStringLiteral("Invalid LIVP ZIP64 entry"));
            }
            at += 4 + blockSize;
        }

        // A marker still present here means that no ZIP64 block supplied the value. The directory
        // offset is checked before the header size is subtracted from it, so the unsigned
        // difference cannot wrap. Passing these bounds is also what makes the later conversions to
        // qint64 lossless.
        if (compressed == kMarker32 || uncompressed == kMarker32 || localOffset == kMarker32
            || compressed > kMaxEntrySize || uncompressed > kMaxEntrySize
            || directoryOffset < quint64(kLocalHeaderSize) || localOffset > directoryOffset - kLocalHeaderSize
            || (method == 0 && compressed != uncompressed))
            return fail(error, QStringLiteral("LIVP entry exceeds limits"));

        const QString inconsistentHeader = QStringLiteral("Inconsistent LIVP entry header");
        QByteArray local;
        if (!readExactly(file, qint64(localOffset), kLocalHeaderSize, &local))
            return fail(error, inconsistentHeader);
        const char *lh = local.constData();
        // The local extra field may differ in length from the central one, so the start of the
        // data has to come from the local header. With offset 0, a 9-byte name and 28 extra bytes,
        // the data starts at 67.
        const int localExtraSize = le16(lh + 28);
        if (le32(lh) != kLocalHeaderSignature || le16(lh + 6) != flags || le16(lh + 8) != method
            || le16(lh + 26) != nameSize || localExtraSize > kMaxExtraSize)
            return fail(error, inconsistentHeader);
        const quint64 dataStart = localOffset + kLocalHeaderSize + quint64(nameSize) + quint64(localExtraSize);
        const quint64 dataEnd = dataStart + compressed;
        QByteArray localName;
        if (dataEnd > directoryOffset
            || !readExactly(file, qint64(localOffset) + kLocalHeaderSize, nameSize, &localName) || localName != name)
            return fail(error, QStringLiteral("Truncated LIVP entry"));

        // With a data descriptor the local fields may be zero; the central ones are authoritative.
        if ((flags & kDataDescriptorFlag) == 0) {
            // A marker in a local size is accepted as it is, without reading the local ZIP64
            // block; the central value is the one used.
            const quint32 localCompressed = le32(lh + 18);
            const quint32 localUncompressed = le32(lh + 22);
            if (le32(lh + 14) != crc || (localCompressed != kMarker32 && localCompressed != compressed)
                || (localUncompressed != kMarker32 && localUncompressed != uncompressed))
                return fail(error, QStringLiteral("Inconsistent LIVP sizes or checksum"));
        }

        const Span span{localOffset, dataEnd};
        // Comparing with all earlier spans stays cheap, as there are at most kMaxEntries. A span
        // [90, 200) is refused next to [0, 100), while [100, 200) is accepted.
        for (const Span &other : spans) {
            if (span.begin < other.end && other.begin < span.end)
                return fail(error, QStringLiteral("Overlapping LIVP entries"));
        }
        spans.push_back(span);
        // Has to happen before the folder branch, which skips the rest of the loop body.
        pos += recordSize;

        if (name.endsWith('/')) {
            if (compressed != 0 || uncompressed != 0)
                return fail(error, QStringLiteral("Invalid LIVP folder"));
            continue;
        }

        LivpEntry entry;
        entry.name = name;
        // Works on the name alone and takes what follows the last dot: "IMG.1.HEIC" gives "heic".
        entry.suffix = QFileInfo(QString::fromUtf8(name)).suffix().toLower();
        entry.dataOffset = qint64(dataStart);
        entry.compressedSize = qint64(compressed);
        entry.uncompressedSize = qint64(uncompressed);
        entry.crc = crc;
        entry.method = method;
        if (hasSuffixIn(entry.suffix, std::begin(kPhotoSuffixes), std::end(kPhotoSuffixes))) {
            // A second photo and an empty one are refused alike; the movie branch does the same.
            if (havePhoto || uncompressed == 0)
                return fail(error, QStringLiteral("LIVP must contain one photo"));
            photo = entry;
            havePhoto = true;
        } else if (hasSuffixIn(entry.suffix, std::begin(kMovieSuffixes), std::end(kMovieSuffixes))) {
            if (haveMovie || uncompressed == 0)
                return fail(error, QStringLiteral("LIVP must contain one movie"));
            movie = entry;
            haveMovie = true;
        } else {
            return fail(error, QStringLiteral("Unsupported LIVP contents"));
        }
    }

    probe(LivpProbePoint::AfterEntries);
    FileStamp closing;
    // The declared number of entries must use up the directory to its last byte, with both files
    // found. The size is compared with the stamp from opening, the time with the one from the
    // directory read.
    if (pos != directorySize || !havePhoto || !haveMovie || isCancelled(cancel) || !stampOfOpenFile(file, &closing)
        || closing.size != opened.size || closing.modifiedMs != atDirectory.modifiedMs)
        return fail(error, incomplete);

    result->size = opened.size;
    result->modifiedMs = atDirectory.modifiedMs;
    result->photo = photo;
    result->movie = movie;
    return true;
}

// The caller owns the file, and it stays open after success, so extraction can read the data
// through the handle that delivered the directory. Unbuffered, so reads are not answered from
// bytes Qt fetched earlier.
bool openAndRead(QFile &file, const CancelFlag &cancel, LivpArchive *result, QString *error)
{
    if (isCancelled(cancel))
        return fail(error, QStringLiteral("Cancelled"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(error, file.errorString());
    return readOpenArchive(file, cancel, result, error);
}

// A raw inflate stream that is always ended, whichever way the extraction leaves.
struct RawInflater {
    z_stream stream{};
    // Set only when initialization succeeded, so the destructor does not end a stream that was
    // never set up.
    bool started = false;

    bool start()
    {
        // Negative window bits select raw deflate, as ZIP stores it, without zlib's header and
        // checksum. The CRC therefore has to be checked by the extraction itself.
        started = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
        return started;
    }
    ~RawInflater()
    {
        if (started)
            inflateEnd(&stream);
    }
};

} // namespace

// Replaces the probe of the calling thread; an empty function turns it off.
void setLivpProbeForTesting(LivpProbe probe)
{
    t_probe = std::move(probe);
}

LivpArchive readLivpArchive(const QString &path, const CancelFlag &cancel, QString *error)
{
    // Cleared first, so text left from an earlier call cannot pass for a failure of this one.
    if (error)
        *error = QString();
    QFile file(path);
    LivpArchive archive;
    if (!openAndRead(file, cancel, &archive, error))
        return LivpArchive();
    return archive;
}

// Unpacks the photo or the movie of an archive read before. The chunk loop feeds each piece to
// emitBytes, directly when stored or through zlib when deflated. The output is committed last,
// after the totals and the archive's stamps have been checked.
bool extractLivpEntry(const QString &archivePath, const LivpArchive &archive, const LivpEntry &entry,
                      const QString &outputPath, const CancelFlag &cancel, QString *error)
{
    if (error)
        *error = QString();
    // Committing puts the new file in place of outputPath, so the archive itself must be ruled out
    // as the target before any work starts.
    if (sameMediaFile(archivePath, outputPath))
        return fail(error, QStringLiteral("The original LIVP cannot be overwritten"));

    // The directory is read again through the same handle that then delivers the data, so both describe
    // one and the same file.
    QFile source(archivePath);
    LivpArchive fresh;
    if (!openAndRead(source, cancel, &fresh, error))
        return false;
    // The entry must equal one from the fresh read, so its offset and sizes are those just
    // validated against this file and not merely what the caller passed in.
    if (fresh != archive || (entry != fresh.photo && entry != fresh.movie))
        return fail(error, QStringLiteral("LIVP source changed"));
    if (!source.seek(entry.dataOffset))
        return fail(error, source.errorString());

    QSaveFile output(outputPath); // discarded unless committed, so a failure leaves the output path as it was
    if (!output.open(QIODevice::WriteOnly))
        return fail(error, output.errorString());
    const bool deflated = entry.method == 8;
    RawInflater inflater;
    if (deflated && !inflater.start())
        return fail(error, QStringLiteral("Cannot initialize LIVP decoder"));

    const QString cancelled = QStringLiteral("Cancelled");
    const QString sizeOrWrite = QStringLiteral("Invalid LIVP output size or write failure");
    const QString invalidData = QStringLiteral("Invalid LIVP compressed data");
    std::vector<unsigned char> input(kChunkSize);
    std::vector<unsigned char> produced(kChunkSize);
    qint64 written = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    // Checks the room left before writing, so the output never grows past the declared size,
    // however far the data expands. With 100000 declared and 65536 written, another full buffer
    // exceeds the 34464 left and fails. The CRC runs over these uncompressed bytes.
    const auto emitBytes = [&](const unsigned char *data, qint64 length) {
        if (length > entry.uncompressedSize - written)
            return fail(error, sizeOrWrite);
        if (output.write(reinterpret_cast<const char *>(data), length) != length)
            return fail(error, sizeOrWrite);
        crc = crc32(crc, data, uInt(length));
        written += length;
        return true;
    };

    z_stream &stream = inflater.stream;
    bool streamEnded = false;
    qint64 consumed = 0;
    while (consumed < entry.compressedSize) {
        probe(LivpProbePoint::BeforeChunk, consumed);
        if (isCancelled(cancel))
            return fail(error, cancelled);
        // Never asks beyond the entry's own data, as the next header may follow directly. An entry
        // of 150000 bytes is read as 65536, 65536 and 18928.
        const qint64 wanted = qMin(kChunkSize, entry.compressedSize - consumed);
        const qint64 got = source.read(reinterpret_cast<char *>(input.data()), wanted);
        if (got <= 0)
            return fail(error, QStringLiteral("Truncated LIVP payload"));
        consumed += got;
        if (!deflated) {
            if (!emitBytes(input.data(), got))
                return false;
            continue;
        }

        stream.next_in = input.data();
        stream.avail_in = uInt(got);
        // Repeats until the chunk is used up and zlib left room in the output buffer; a full
        // buffer can mean that more output is waiting. The input buffer can then be refilled.
        do {
            // Asked here as well as per chunk, because 64 KiB of deflate data can expand to tens
            // of megabytes.
            if (isCancelled(cancel))
                return fail(error, cancelled);
            stream.next_out = produced.data();
            stream.avail_out = uInt(kChunkSize);
            const uInt inputBefore = stream.avail_in;
            const int rc = inflate(&stream, Z_NO_FLUSH);
            const qint64 count = kChunkSize - stream.avail_out;
            // Comes before the result code is examined, since the call that reports the end of the
            // stream can also deliver the last bytes.
            if (count > 0 && !emitBytes(produced.data(), count))
                return false;
            if (rc == Z_STREAM_END) {
                // The stream's end must be the last byte of the entry's compressed data.
                if (stream.avail_in != 0 || consumed < entry.compressedSize)
                    return fail(error, QStringLiteral("Trailing LIVP compressed data"));
                streamEnded = true;
                break;
            }
            // Happens when the previous call used the last input and filled the output exactly:
            // the extra round finds nothing to do, which zlib does not treat as fatal.
            if (rc == Z_BUF_ERROR && count == 0 && stream.avail_in == 0)
                break; // everything fed is used up: the next chunk is needed
            // A call that neither used input nor gave output would repeat forever, so it counts as
            // invalid data even when zlib reports Z_OK.
            if (rc != Z_OK || (count == 0 && stream.avail_in == inputBefore))
                return fail(error, invalidData);
        } while (stream.avail_in > 0 || stream.avail_out == 0);
    }

    probe(LivpProbePoint::AfterPayload, consumed);
    // emitBytes stops output that is too long; this catches output that is too short, a deflate
    // stream without its end, and wrong content of the right length.
    if ((deflated && !streamEnded) || written != entry.uncompressedSize || crc != entry.crc)
        return fail(error, QStringLiteral("LIVP checksum or size mismatch"));
    const FileStamp expected{archive.size, archive.modifiedMs};
    FileStamp handleNow;
    FileStamp pathNow;
    // The handle shows a change made to the file in place, the path shows that another file has
    // taken its name. Both must still match the stamp from the first read before the output is
    // committed.
    if (isCancelled(cancel) || !stampOfOpenFile(source, &handleNow) || !(handleNow == expected)
        || !stampOfPath(archivePath, &pathNow) || !(pathNow == expected))
        return fail(error, QStringLiteral("LIVP changed or operation cancelled"));
    if (!output.commit())
        return fail(error, output.errorString());
    return true;
}
