// Measuring side of bench/update-archive/run.sh: makes the archives and times one routine per process, so the
// peak resident set printed belongs to that routine alone.
//
//   bench_update_archive make-big PATH BYTES       one stored entry of incompressible bytes inside Orvex.app/
//   bench_update_archive make-many PATH COUNT      COUNT entries (folders and empty files) inside Orvex.app/
//   bench_update_archive make-chain PATH LINKS DETOURS   LINKS chained links, each target first wandering
//                                                  DETOURS times through "x/../"
//   bench_update_archive verify ARCHIVE MANIFEST SIGNATURE KEYFILE VERSION BUILD
//   bench_update_archive audit ARCHIVE
//   bench_update_archive platform-key
// verify and audit print "<result> <seconds> <peak KiB>".

#include "updatehelper/archiveaudit.h"
#include "updatehelper/buildinfo.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <sys/resource.h>
#include <vector>
#include <zlib.h>

namespace {

// Writes a zip in one pass: add() appends each entry's header and bytes to the file and collects
// its directory record in memory, and finish() writes the directory after the last entry. Entries
// are stored uncompressed, so both size fields are equal. Just the entry count has a zip64 form;
// sizes and offsets go into 32-bit fields, so the archive must stay under 4 GiB.
class ZipOut {
public:
    // When the file cannot be opened m_ok stays false: put() then writes nothing and finish()
    // returns false, so callers need to check just the end result.
    explicit ZipOut(const QString &path) : m_file(path) { m_ok = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }

    // Adds an entry whose content comes from fill(buffer) in chunks until size bytes are written.
    template<typename Fill>
    void add(const QByteArray &name, quint32 mode, qint64 size, Fill fill)
    {
        // The start of the local header is needed twice: to patch the CRC and as the offset in the
        // central directory.
        const qint64 offset = m_file.pos();
        QByteArray header = localHeader(name, 0, quint32(size));
        put(header);
        uLong crc = crc32(0L, Z_NULL, 0);
        // At most 1 MiB of content is held at a time, whatever the entry's size. An entry of 2.5
        // MiB calls fill three times, with 1, 1 and 0.5 MiB; an empty one never calls it.
        std::vector<char> chunk(1 << 20);
        for (qint64 left = size; left > 0;) {
            const qint64 part = qMin<qint64>(left, qint64(chunk.size()));
            fill(chunk.data(), part);
            crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.data()), uInt(part));
            // fromRawData does not copy. That works because put() is done with the bytes before
            // the next round overwrites the chunk.
            put(QByteArray::fromRawData(chunk.data(), int(part)));
            left -= part;
        }
        // The CRC is known only now: patch it into the local header.
        const qint64 end = m_file.pos();
        // The CRC field follows the signature (4 bytes) and five 16-bit fields: 4 + 5 * 2 = 14.
        m_file.seek(offset + 14);
        put(le32(quint32(crc)));
        // Without going back to the end, the next entry would overwrite this one's content.
        m_file.seek(end);
        m_central += centralHeader(name, quint32(crc), quint32(size), quint32(offset), mode);
        ++m_count;
    }

    bool finish()
    {
        const qint64 directoryOffset = m_file.pos();
        put(m_central);
        const qint64 zip64Record = m_file.pos();
        // In the 16-bit count 0xffff means "see the zip64 record", so 65534 is the largest count
        // written plainly and 65535 entries already need zip64.
        const bool zip64 = m_count > 0xfffe;
        if (zip64) {
            // 44 is the length of the record after its signature and this length field: 2 + 2 + 4
            // + 4 + 4 * 8.
            put(le32(0x06064b50) + le64(44) + le16(45) + le16(45) + le32(0) + le32(0) + le64(m_count) + le64(m_count)
                + le64(quint64(m_central.size())) + le64(quint64(directoryOffset)));
            // The locator tells a reader where the zip64 record starts. It has to stand directly
            // before the ordinary end record, where readers look for it.
            put(le32(0x07064b50) + le32(0) + le64(quint64(zip64Record)) + le32(1));
        }
        const quint16 count = zip64 ? 0xffff : quint16(m_count);
        put(le32(0x06054b50) + le16(0) + le16(0) + le16(count) + le16(count) + le32(quint32(m_central.size()))
            + le32(quint32(directoryOffset)) + le16(0));
        m_file.close();
        return m_ok;
    }

private:
    // These three copy the number as it lies in memory, which gives the little-endian order of the
    // zip format on a little-endian host.
    static QByteArray le16(quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); }
    static QByteArray le32(quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }
    static QByteArray le64(quint64 v) { return QByteArray(reinterpret_cast<const char *>(&v), 8); }

    static QByteArray localHeader(const QByteArray &name, quint32 crc, quint32 size)
    {
        // The time and date are constants, the same in both headers, so equal arguments produce
        // equal archives.
        return le32(0x04034b50) + le16(20) + le16(0) + le16(0) + le16(0x6000) + le16(0x5a21) + le32(crc) + le32(size)
            + le32(size) + le16(quint16(name.size())) + le16(0) + name;
    }
    static QByteArray centralHeader(const QByteArray &name, quint32 crc, quint32 size, quint32 offset, quint32 mode)
    {
        // The high byte 3 in the "made by" field marks a Unix origin. It makes readers take the
        // upper 16 bits of the external attributes as the file mode: kLink, 0xA1FF, is stored as
        // 0xA1FF0000.
        return le32(0x02014b50) + le16(0x031e) + le16(20) + le16(0) + le16(0) + le16(0x6000) + le16(0x5a21) + le32(crc)
            + le32(size) + le32(size) + le16(quint16(name.size())) + le16(0) + le16(0) + le16(0) + le16(0)
            + le32(mode << 16) + le32(offset) + name;
    }
    // After the first failed or short write m_ok stays false and later calls write nothing.
    void put(const QByteArray &bytes) { m_ok = m_ok && m_file.write(bytes) == bytes.size(); }

    QFile m_file;
    QByteArray m_central;
    quint64 m_count = 0;
    bool m_ok = false;
};

// Unix modes in octal: the leading digits give the type (04 folder, 010 regular file, 012 symbolic
// link), the last three the permissions.
constexpr quint32 kFolder = 0040755;
constexpr quint32 kFile = 0100644;
constexpr quint32 kLink = 0120777;

// Passed for entries of size 0, where the loop in add() never calls it.
void noBytes(char *, qint64) {}

// xorshift64*: incompressible enough for a zip and far faster than the disk.
void randomBytes(char *out, qint64 size)
{
    // Static, so the sequence runs on from chunk to chunk instead of repeating each MiB, yet
    // starts alike in each process. It must not be 0, since xorshift would then stay at 0.
    static quint64 state = 0x9E3779B97F4A7C15ull;
    // Whole groups of 8 bytes are written: a size of 20 fills 16 bytes and leaves the last 4 as
    // they were in the buffer.
    for (qint64 i = 0; i + 8 <= size; i += 8) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const quint64 value = state * 0x2545F4914F6CDD1Dull;
        memcpy(out + i, &value, 8);
    }
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Returns 1 for a failed result, which scripts can tell from the 2 that main returns for wrong
// usage or an unreadable key file.
int report(bool result, const QElapsedTimer &timer)
{
    std::printf("%s %.3f %ld\n", result ? "ok" : "failed", timer.nsecsElapsed() / 1e9, peakKiB());
    return result ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "platform-key" && argc == 2) {
        std::printf("%s\n", qPrintable(macupdate::platformKey()));
        return 0;
    }
    if (mode == "make-big" && argc == 4) {
        ZipOut zip(QString::fromLocal8Bit(argv[2]));
        zip.add("Orvex.app/", kFolder, 0, noBytes);
        zip.add("Orvex.app/Contents/", kFolder, 0, noBytes);
        zip.add("Orvex.app/Contents/payload.bin", kFile, QByteArray(argv[3]).toLongLong(), randomBytes);
        return zip.finish() ? 0 : 1;
    }
    if (mode == "make-many" && argc == 4) {
        const qint64 count = QByteArray(argv[3]).toLongLong();
        ZipOut zip(QString::fromLocal8Bit(argv[2]));
        zip.add("Orvex.app/", kFolder, 0, noBytes);
        // The root folder already counts as one entry. For a count of 103: root, set0 and its 100
        // files make 102, and set1 is the last.
        qint64 written = 1;
        for (qint64 i = 0; written < count; ++i) {
            // A folder for every hundred files, as a bundle of many small resources looks.
            const QByteArray folder = "Orvex.app/Contents/Resources/set" + QByteArray::number(i / 100) + "/";
            if (i % 100 == 0) {
                zip.add(folder, kFolder, 0, noBytes);
                // A folder can be the entry that reaches the count; without this check a file
                // would follow and make one too many.
                if (++written == count)
                    break;
            }
            zip.add(folder + "item" + QByteArray::number(i) + ".png", kFile, 0, noBytes);
            ++written;
        }
        return zip.finish() ? 0 : 1;
    }
    if (mode == "make-chain" && argc == 5) {
        const int links = QByteArray(argv[3]).toInt();
        const int detours = QByteArray(argv[4]).toInt();
        ZipOut zip(QString::fromLocal8Bit(argv[2]));
        zip.add("Orvex.app/", kFolder, 0, noBytes);
        zip.add("Orvex.app/Contents/", kFolder, 0, noBytes);
        for (int i = 0; i < links; ++i) {
            // With two detours, link 0 holds "x/../x/../l1". The last link points at the real
            // folder Contents, so the chain ends instead of running in a circle.
            const QByteArray target = QByteArray("x/../").repeated(detours)
                + (i + 1 < links ? "l" + QByteArray::number(i + 1) : QByteArray("Contents"));
            // The content of a link entry is its target path. The function copies from the start
            // of target at each call, so the target has to fit into one 1 MiB chunk of add().
            zip.add("Orvex.app/l" + QByteArray::number(i), kLink, target.size(),
                    [&target](char *out, qint64 size) { memcpy(out, target.constData(), size_t(size)); });
        }
        return zip.finish() ? 0 : 1;
    }
    if (mode == "verify" && argc == 8) {
        QFile keyFile(QString::fromLocal8Bit(argv[5]));
        if (!keyFile.open(QIODevice::ReadOnly))
            return 2;
        // Trimming drops the line break that usually ends a key file. The key is read before the
        // timer starts and so is not part of the measured time.
        const QByteArray key = keyFile.readAll().trimmed();
        QElapsedTimer timer;
        timer.start();
        const bool ok = macupdate::verifyArchive(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                                 QString::fromLocal8Bit(argv[4]), key, QStringLiteral("stable"),
                                                 QString::fromLocal8Bit(argv[6]), QString::fromLocal8Bit(argv[7]));
        return report(ok, timer);
    }
    if (mode == "audit" && argc == 3) {
        QElapsedTimer timer;
        timer.start();
        // The audit runs while the arguments are evaluated, before report() reads the timer, so
        // the printed time covers it.
        return report(macupdate::auditZip(QString::fromLocal8Bit(argv[2])), timer);
    }
    std::fprintf(stderr, "usage: see the head of bench/update-archive/main.cpp\n");
    return 2;
}
