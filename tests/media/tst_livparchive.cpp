/*
 * Tests the reader and extractor of LIVP archives, ZIP files that hold one photo and one movie,
 * against archives that are written byte by byte for each case. A test row carries a mutation that
 * bends a well-formed base archive; the bent archive is written to a temporary folder, read back,
 * and either compared with the layout the writer reported or expected to fail with an exact error
 * text. Faults that arise during a read or an extraction come from a probe, a callback set for the
 * current thread that cuts, touches, replaces or cancels at a chosen point. Extraction needs the
 * record of an earlier read, so those tests read first, then disturb something, then extract. The
 * error texts are part of what is tested, so rewording one in the reader means changing its rows
 * here.
 */
#include "media/livparchive.h"
#include "support/zipwriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using zipwriter::Archive;
using zipwriter::Entry;
using zipwriter::Layout;

// Bends a well-formed archive; `base` is the layout of the unbent archive, for cases that need its offsets.
using Mutation = std::function<void(Archive &archive, const Layout &base)>;
// A test column stores its values as QVariant, so the function type has to be known to the
// meta-type system. The macro must stand at global scope, which is why the alias is declared
// before the unnamed namespace opens.
Q_DECLARE_METATYPE(Mutation)

// What a probe does to the archive (or the token) while a read or an extraction runs.
struct ProbeContext {
    QString archivePath;
    QString outputPath;
    // Offsets as the writer placed them, so that an action can cut the file at an exact spot, such
    // as ten bytes into the second local header.
    Layout layout;
    // The same flag that is handed to the read or extraction under test; an action that cancels it
    // is therefore seen by the running call.
    CancelFlag cancel;
};
using ProbeAction = std::function<void(ProbeContext &context)>;
Q_DECLARE_METATYPE(ProbeAction)

namespace {

// The reader gives this one text for several late failures: a file that changed, and also a
// cancellation that comes after the last entry.
const QString kIncomplete = QStringLiteral("Incomplete or changed LIVP archive");

// Gives the same bytes for the same seed, so a failing case can be repeated and two seeds give
// different contents of equal length. The bytes hardly compress, which keeps a deflated entry
// about as long as its data and lets it span several chunks.
QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    // The product wraps modulo 2^32. Adding 1 keeps seed 0 from giving state 0, which the shifts
    // below would never leave: they map zero to zero and any other state to a nonzero one.
    quint32 state = seed * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state & 0xff);
    }
    return bytes;
}

// Compressible content with some variety, like the box structure of a small movie.
QByteArray textBytes(int size)
{
    QByteArray bytes;
    for (int line = 0; bytes.size() < size; ++line)
        bytes += "frame " + QByteArray::number(line) + " sample " + QByteArray::number(line * 7919 % 1000) + "\n";
    // The loop adds whole lines and so may run past the wanted size; cutting the tail makes the
    // length exact.
    bytes.truncate(size);
    return bytes;
}

// One final stored deflate block: five header bytes, then the data as it is.
QByteArray storedDeflateBlock(const QByteArray &data)
{
    // The length field has 16 bits, so data must be at most 65535 bytes; a longer array would get
    // a wrong length here.
    const quint16 length = quint16(data.size());
    QByteArray block;
    // In the first byte the lowest bit marks the final block and the next two bits, both zero,
    // mean stored. The length follows with its low byte first: 65531 is 0xFFFB and gives FB FF.
    block.append(char(0x01)).append(char(length & 0xff)).append(char(length >> 8));
    // Deflate repeats the length as its complement, and a decoder rejects the block if the two do
    // not match. For 0xFFFB the bytes are 04 00. The masks are needed because ~ works on an int
    // and sets the upper bits too.
    block.append(char(~length & 0xff)).append(char((~length >> 8) & 0xff));
    return block + data;
}

// The caller supplies the trailing slash, which is what makes the name a folder. The entry is
// stored and empty, as the reader requires of folders.
Entry folder(const QByteArray &name)
{
    return zipwriter::storedEntry(name, QByteArray());
}

// Builds a ZIP extra block: id and data size, two bytes each with the low byte first, then filler.
// The whole block is dataSize + 4 bytes long, so 4092 gives exactly the 4096 bytes that are still
// accepted and 4093 gives one too many.
QByteArray extraBlock(quint16 id, int dataSize)
{
    QByteArray block;
    block.append(char(id & 0xff)).append(char(id >> 8));
    block.append(char(dataSize & 0xff)).append(char(dataSize >> 8));
    block += QByteArray(dataSize, 'x');
    return block;
}

// A stored photo followed by a deflated movie: the shape a phone writes.
Archive baseArchive()
{
    Archive archive;
    // The positions matter: the mutations, the layout arrays and the test rows address the photo
    // as entry 0 and the movie as entry 1. Both are small enough to be read in a single chunk of
    // 65536 bytes.
    archive.entries << zipwriter::storedEntry("IMG_0001.HEIC", noise(3000, 1))
                    << zipwriter::deflatedEntry("IMG_0001.MOV", textBytes(20000));
    return archive;
}

// Marks just the entries present at the time of the call. A mutation that adds entries and wants
// them in ZIP64 form too must add them first, and one that wants to override a ZIP64 field must do
// so afterwards.
void makeZip64(Archive &archive)
{
    archive.zip64 = true;
    for (Entry &entry : archive.entries) {
        entry.zip64Fields = zipwriter::Zip64All;
        entry.localZip64 = true;
    }
}

void truncateFile(const QString &path, qint64 size)
{
    // QVERIFY returns from this helper alone. A failure is recorded for the running test, but the
    // caller goes on.
    QVERIFY(QFile::resize(path, size));
}

void shiftModificationTime(const QString &path, int seconds)
{
    QFile file(path);
    // The file must be open for setFileTime to work. Nothing is written, so the contents and the
    // size stay the same and the time is the sole difference the reader can notice.
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QDateTime time = QFileInfo(path).lastModified();
    QVERIFY(file.setFileTime(time.addSecs(seconds), QFileDevice::FileModificationTime));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, which then fails the comparison with the
    // non-empty contents the tests expect.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The probe of the current thread for the duration of one test step.
class ScopedProbe {
public:
    explicit ScopedProbe(LivpProbe probe) { setLivpProbeForTesting(std::move(probe)); }
    // Runs also when a failed check returns early from the block, so a probe cannot leak into the
    // next test. It installs an empty probe, not the one that was set before, so these objects
    // must not be nested.
    ~ScopedProbe() { setLivpProbeForTesting(LivpProbe()); }
};

// Makes a probe that runs the action when both the point and its value match. What the value
// counts depends on the point: the tests use an entry index before an entry, a byte position
// before a chunk and the compressed size after the payload. The context is captured by reference
// and must outlive the probe, while the action is copied.
LivpProbe probeAt(LivpProbePoint wanted, qint64 wantedValue, ProbeContext &context, const ProbeAction &action)
{
    return [wanted, wantedValue, &context, action](LivpProbePoint point, qint64 value) {
        if (point == wanted && value == wantedValue)
            action(context);
    };
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first to fill the rows of its namesake. The helpers stand outside the slots section so that they
// are not run as tests.
class TestLivpArchive : public QObject
{
    Q_OBJECT

private slots:
    void readsWellFormedArchives_data();
    void readsWellFormedArchives();
    void rejectsMalformedArchives_data();
    void rejectsMalformedArchives();
    void zip64ArchiveReadsLikeItsClassicTwin();
    void zip64LocatorOffsetBound();
    void sizeLimits_data();
    void sizeLimits();
    void reportsOpenErrorAndCancellation();
    void noticesChangesWhileReading_data();
    void noticesChangesWhileReading();
    void extractionReplacesExistingOutput();
    void extractionFailuresLeaveOutputAsItWas_data();
    void extractionFailuresLeaveOutputAsItWas();
    void extractionCommitFailure();
    void refusesToOverwriteTheArchive_data();
    void refusesToOverwriteTheArchive();
    void concurrentExtractions();

private:
    QString newPath(const QString &suffix = QStringLiteral(".livp"));
    QString writeArchive(const Archive &archive, Layout *layout = nullptr);
    QString writeBent(const Mutation &mutate, Archive *spec = nullptr, Layout *layout = nullptr);
    void verifyRead(const Archive &spec, const Layout &layout, const QString &path, const LivpArchive &result);
    void verifyExtraction(const Archive &spec, const QString &path, const LivpArchive &result);

    // Holds the files of all tests and is removed with the test object.
    QTemporaryDir m_dir;
    // Shared by the tests and raised for each new file or output folder, so that no row meets the
    // leftovers of another.
    int m_counter = 0;
};

// Returns a fresh path in the temporary folder without creating the file. The first call gives
// file1.livp, or file1 with the given suffix.
QString TestLivpArchive::newPath(const QString &suffix)
{
    return m_dir.filePath(QStringLiteral("file%1%2").arg(++m_counter).arg(suffix));
}

QString TestLivpArchive::writeArchive(const Archive &archive, Layout *layout)
{
    const QString path = newPath();
    // QVERIFY cannot be used in a function that returns a value, so a failed write only warns
    // here; the test then fails when it uses the path.
    if (!zipwriter::writeFile(path, archive, layout))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

// Writes the base archive bent by mutate; spec and layout receive what was written.
QString TestLivpArchive::writeBent(const Mutation &mutate, Archive *spec, Layout *layout)
{
    Archive archive = baseArchive();
    Layout base;
    // The first build serves to measure the unbent archive, since a mutation such as a directory
    // offset one byte late needs the true offset. The layout handed out below is that of the bent
    // archive, which can differ.
    zipwriter::build(archive, &base);
    mutate(archive, base);
    if (spec)
        *spec = archive;
    return writeArchive(archive, layout);
}

// Every field of both entries against where the writer put things, and the archive's size and time.
void TestLivpArchive::verifyRead(const Archive &spec, const Layout &layout, const QString &path,
                                 const LivpArchive &result)
{
    QVERIFY(result.isValid());
    const QFileInfo info(path);
    QCOMPARE(result.size, info.size());
    QCOMPARE(result.modifiedMs, info.lastModified().toMSecsSinceEpoch());
    for (const LivpEntry &entry : {result.photo, result.movie}) {
        // Entries are matched by name because their order in the central directory may differ from
        // the order in which they were written. The index found is the written position, which is
        // also the index into the layout arrays.
        int index = -1;
        for (int i = 0; i < spec.entries.size(); ++i) {
            if (spec.entries.at(i).name == entry.name)
                index = i;
        }
        QVERIFY2(index >= 0, entry.name.constData());
        const Entry &written = spec.entries.at(index);
        QCOMPARE(entry.dataOffset, layout.dataOffsets.at(index));
        QCOMPARE(entry.compressedSize, layout.compressedSizes.at(index));
        // A zero-filled entry keeps no data in memory, so its length comes from zeroFill; for the
        // others it is the length of the data.
        QCOMPARE(entry.uncompressedSize, written.zeroFill > 0 ? written.zeroFill : qint64(written.data.size()));
        QCOMPARE(entry.crc, layout.crcs.at(index));
        QCOMPARE(entry.method, written.method);
    }
}

void TestLivpArchive::verifyExtraction(const Archive &spec, const QString &path, const LivpArchive &result)
{
    for (const LivpEntry &entry : {result.photo, result.movie}) {
        QByteArray expected;
        for (const Entry &written : spec.entries) {
            if (written.name == entry.name)
                expected = written.data;
        }
        const QString output = newPath(QStringLiteral(".out"));
        // Starts with old text to show that a successful extraction resets the message to a null
        // string instead of leaving it alone.
        QString error = QStringLiteral("stale");
        QVERIFY2(extractLivpEntry(path, result, entry, output, CancelFlag(), &error), qPrintable(error));
        QVERIFY(error.isNull());
        QCOMPARE(fileBytes(output), expected);
    }
}

void TestLivpArchive::readsWellFormedArchives_data()
{
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<QString>("photoSuffix");
    QTest::addColumn<QString>("movieSuffix");

    // The default suffixes are lower case although the base names end in HEIC and MOV: the reader
    // is expected to report suffixes in lower case.
    const auto add = [](const char *tag, Mutation mutate, const char *photo = "heic", const char *movie = "mov") {
        QTest::newRow(tag) << mutate << QString::fromLatin1(photo) << QString::fromLatin1(movie);
    };
    // The names are captured by value, since the mutation runs long after this function has
    // returned.
    const auto rename = [](QByteArray photo, QByteArray movie) {
        return Mutation([photo, movie](Archive &a, const Layout &) {
            a.entries[0].name = photo;
            a.entries[1].name = movie;
        });
    };

    add("stored photo, deflated movie, upper-case names", [](Archive &, const Layout &) {});
    add("both deflated", [](Archive &a, const Layout &) { a.entries[0].method = 8; });
    add("both stored", [](Archive &a, const Layout &) { a.entries[1].method = 0; });
    add("jpg and mp4", rename("img.jpg", "img.mp4"), "jpg", "mp4");
    add("jpeg and mixed-case mp4", rename("photo.JPEG", "clip.Mp4"), "jpeg", "mp4");
    add("heif and mov", rename("live/a.heif", "live/a.mov"), "heif", "mov");
    add("folder entry", [](Archive &a, const Layout &) {
        // Prepending the folder moves the photo to index 1 and the movie to index 2, hence the
        // shifted indices below.
        a.entries.prepend(folder("IMG_0001/"));
        a.entries[1].name = "IMG_0001/IMG_0001.HEIC";
        a.entries[2].name = "IMG_0001/IMG_0001.MOV";
    });
    // An empty component between two slashes is accepted, unlike the single and double dots among
    // the rejected names.
    add("empty path component", rename("dir//IMG.HEIC", "dir//IMG.MOV"));
    // Only a component that is exactly one or two dots is refused. Dots within a name, or three of
    // them as a folder name, are ordinary characters.
    add("dots inside names", rename("a..b/IMG...HEIC", ".../IMG.MOV"));
    add("UTF-8 names", [](Archive &a, const Layout &) {
        a.entries[0].name = QStringLiteral("相册/照片.HEIC").toUtf8();
        a.entries[0].flags = 0x0800;
    });
    add("data descriptors", [](Archive &a, const Layout &) {
        a.entries[0].dataDescriptor = true;
        a.entries[1].dataDescriptor = true;
    });
    // The ZIP format leaves the signature before a data descriptor optional, so an archive without
    // it must read the same.
    add("data descriptor without signature", [](Archive &a, const Layout &) {
        a.entries[1].dataDescriptor = true;
        a.entries[1].descriptorSignature = false;
    });
    add("allowed flag bits", [](Archive &a, const Layout &) {
        a.entries[0].flags = 0x0800;
        a.entries[1].flags = 0x0806;
    });
    // Changes the order of the directory records, not of the data, so the movie comes first in the
    // directory but second in the file.
    add("movie listed first", [](Archive &a, const Layout &) { a.directoryOrder = {1, 0}; });
    add("entry comments", [](Archive &a, const Layout &) {
        a.entries[0].comment = "photo";
        a.entries[1].comment = QByteArray(300, 'c');
    });
    add("gap before directory", [](Archive &a, const Layout &) { a.gapBeforeDirectory = 100; });
    add("unknown extra blocks", [](Archive &a, const Layout &) {
        a.entries[0].centralExtra = extraBlock(0x5455, 5) + extraBlock(0x7875, 11);
        a.entries[0].localExtra = extraBlock(0x5455, 9);
        a.entries[1].centralExtra = extraBlock(0xcafe, 0);
    });
    add("archive comment", [](Archive &a, const Layout &) { a.comment = "made by a phone"; });
    // The comment length has 16 bits, so 65535 is the most it can say. The end record then lies
    // 65557 bytes before the end of the file: 22 for the record itself and 65535 for the comment.
    add("longest archive comment", [](Archive &a, const Layout &) { a.comment = noise(65535, 7); });
    add("comment holding an end-record signature", [](Archive &a, const Layout &) {
        // A search backwards from the end meets this false signature before the real one. Read as
        // an end record it would be 22 bytes long with a zero comment length and stop 12 bytes
        // short of the end of the 34-byte comment, so the reader must go on to the record that
        // fits.
        a.comment = QByteArray("PK\x05\x06", 4) + QByteArray(30, '\0');
    });
    add("ZIP64 throughout", [](Archive &a, const Layout &) { makeZip64(a); });
    add("ZIP64 entry count marker only", [](Archive &a, const Layout &) {
        a.zip64 = true;
        a.zip64EndFields = zipwriter::Zip64EndCount;
    });
    add("ZIP64 directory offset marker only", [](Archive &a, const Layout &) {
        a.zip64 = true;
        a.zip64EndFields = zipwriter::Zip64EndOffset;
    });
    // A single entry may use ZIP64 for its offset while the end of the archive stays classic; the
    // two are independent.
    add("ZIP64 offset of one entry", [](Archive &a, const Layout &) {
        a.entries[1].zip64Fields = zipwriter::Zip64Offset;
    });
    add("ZIP64 sizes followed by other blocks", [](Archive &a, const Layout &) {
        a.entries[1].zip64Fields = zipwriter::Zip64Uncompressed | zipwriter::Zip64Compressed;
        a.entries[1].centralExtra = extraBlock(0x5455, 5);
    });
    add("local sizes in a local ZIP64 block", [](Archive &a, const Layout &) {
        a.entries[0].localZip64 = true;
        a.entries[1].localZip64 = true;
    });
    add("ZIP64 with data descriptors", [](Archive &a, const Layout &) {
        makeZip64(a);
        a.entries[0].dataDescriptor = true;
        a.entries[1].dataDescriptor = true;
    });
    // Two entries and 14 folders give 16, the highest count allowed; the row with 17 is among the
    // rejected ones.
    add("16 entries", [](Archive &a, const Layout &) {
        for (int i = 0; i < 14; ++i)
            a.entries << folder("d" + QByteArray::number(i) + "/");
    });
    add("directory of 65536 bytes", [](Archive &a, const Layout &base) {
        // The base entries have no comments, so the directory grows by exactly the length of this
        // one and reaches 65536 bytes, the limit.
        a.entries[0].comment = QByteArray(int(65536 - base.directorySize), 'c');
    });
    add("name of 1024 bytes", [](Archive &a, const Layout &) {
        // The prefix takes 2 bytes and the suffix 5, so the filler is 1017 bytes and the name has
        // exactly 1024.
        a.entries[0].name = "d/" + QByteArray(1024 - 2 - 5, 'n') + ".heic";
    });
    add("central extra of 4096 bytes", [](Archive &a, const Layout &) {
        a.entries[0].centralExtra = extraBlock(0xcafe, 4092);
    });
    add("local extra of 4096 bytes", [](Archive &a, const Layout &) {
        a.entries[1].localExtra = extraBlock(0xcafe, 4092);
    });
    // Markers in the local header are accepted even though no local ZIP64 block follows, because
    // the central directory holds the real sizes.
    add("local sizes with 0xFFFFFFFF markers", [](Archive &a, const Layout &) {
        a.entries[1].localCompressedSize = 0xFFFFFFFFu;
        a.entries[1].localUncompressedSize = 0xFFFFFFFFu;
    });
    add("large entries over many chunks", [](Archive &a, const Layout &) {
        a.entries[0].data = noise(300000, 3);
        a.entries[1].data = textBytes(3 << 20);
        // The folder goes between photo and movie, which moves the movie to index 2. The next line
        // therefore changes the folder: it must be stored, as a deflated folder is rejected. The
        // movie's data has to be set before the insertion.
        a.entries.insert(1, zipwriter::deflatedEntry("notes/", QByteArray()));
        a.entries[1].method = 0;
    });
    add("deflated incompressible movie", [](Archive &a, const Layout &) { a.entries[1].data = noise(200000, 4); });
}

void TestLivpArchive::readsWellFormedArchives()
{
    QFETCH(Mutation, mutate);
    QFETCH(QString, photoSuffix);
    QFETCH(QString, movieSuffix);

    Archive archive;
    Layout layout;
    const QString path = writeBent(mutate, &archive, &layout);

    QString error = QStringLiteral("stale");
    // This read has a live cancel flag and an error string; the one further down has neither. Both
    // must give the same record, so the flag and the string are optional and do not affect the
    // result.
    const LivpArchive result = readLivpArchive(path, makeCancelFlag(), &error);
    QVERIFY2(error.isNull(), qPrintable(error));
    verifyRead(archive, layout, path, result);
    // A failed check inside verifyRead leaves only that helper, so the failure has to be asked for
    // here; otherwise the extraction below would go on with a record already known to be wrong.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(result.photo.suffix, photoSuffix);
    QCOMPARE(result.movie.suffix, movieSuffix);
    QCOMPARE(readLivpArchive(path, CancelFlag(), nullptr), result);
    verifyExtraction(archive, path, result);
}

void TestLivpArchive::rejectsMalformedArchives_data()
{
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<QString>("error");

    // Each row expects one exact text. A mutation must therefore break a single rule and pass the
    // checks that come before it, or an earlier message would be reported instead.
    const auto add = [](const char *tag, const char *error, Mutation mutate) {
        QTest::newRow(tag) << mutate << QString::fromLatin1(error);
    };
    const auto movie = [](std::function<void(Entry &)> change) {
        return Mutation([change](Archive &a, const Layout &) { change(a.entries[1]); });
    };
    const auto onPhoto = [](std::function<void(Entry &)> change) {
        return Mutation([change](Archive &a, const Layout &) { change(a.entries[0]); });
    };
    const auto renamePhoto = [](QByteArray name) {
        return Mutation([name](Archive &a, const Layout &) { a.entries[0].name = name; });
    };

    const char *invalidArchive = "Invalid or oversized LIVP archive";
    // The archive must begin with a local header at offset 0, so even an otherwise sound archive
    // behind four other bytes is refused.
    add("leading bytes before the first header", invalidArchive,
        [](Archive &a, const Layout &) { a.leadingBytes = QByteArray("MZ\0\0", 4); });
    add("first header signature", invalidArchive, onPhoto([](Entry &e) { e.localSignature = 0x08074b50; }));

    const char *invalidDirectory = "Invalid LIVP directory";
    // The end record and its comment must reach exactly to the end of the file. Here one byte
    // follows them; in the next row the declared comment length of 3 leaves the fourth byte of the
    // comment over.
    add("byte after the comment", invalidDirectory, [](Archive &a, const Layout &) {
        a.comment = "note";
        a.trailingBytes = "!";
    });
    add("comment length short of the end", invalidDirectory, [](Archive &a, const Layout &) {
        a.comment = "note";
        a.commentLength = 3;
    });
    add("end record signature", invalidDirectory, [](Archive &a, const Layout &) { a.endSignature = 0x06054b51; });
    add("disk number", invalidDirectory, [](Archive &a, const Layout &) { a.diskNumber = 1; });
    add("directory disk", invalidDirectory, [](Archive &a, const Layout &) { a.directoryDisk = 1; });
    add("entries on disk differ", invalidDirectory, [](Archive &a, const Layout &) { a.entriesOnDisk = 3; });

    const char *invalidLocator = "Invalid LIVP ZIP64 locator";
    add("locator signature", invalidLocator, [](Archive &a, const Layout &) {
        makeZip64(a);
        a.locatorSignature = 0x07064b51;
    });
    add("no locator", invalidLocator, [](Archive &a, const Layout &) {
        makeZip64(a);
        a.writeLocator = false;
    });
    add("locator disk", invalidLocator, [](Archive &a, const Layout &) {
        makeZip64(a);
        a.locatorDisk = 1;
    });
    add("locator record offset past the end", invalidLocator, [](Archive &a, const Layout &) {
        makeZip64(a);
        a.locatorRecordOffset = quint64(1) << 40;
    });
    add("locator with no disks", invalidLocator, [](Archive &a, const Layout &) {
        makeZip64(a);
        a.locatorTotalDisks = 0;
    });
    add("locator with two disks", invalidLocator, [](Archive &a, const Layout &) {
        makeZip64(a);
        a.locatorTotalDisks = 2;
    });

    const char *invalidZip64 = "Invalid LIVP ZIP64 directory";
    // Converts the archive first and applies the change afterwards, so that the change is not
    // overwritten by the conversion.
    const auto zip64 = [](std::function<void(Archive &)> change) {
        return Mutation([change](Archive &a, const Layout &) {
            makeZip64(a);
            change(a);
        });
    };
    add("ZIP64 record signature", invalidZip64, zip64([](Archive &a) { a.zip64Signature = 0x06064b51; }));
    // The record is 56 bytes long and its size field does not count the first 12, so 44 is the one
    // value accepted. 45 claims a byte that is not there.
    add("ZIP64 record size", invalidZip64, zip64([](Archive &a) { a.zip64RecordSize = 45; }));
    add("ZIP64 disk number", invalidZip64, zip64([](Archive &a) { a.zip64DiskNumber = 1; }));
    add("ZIP64 directory disk", invalidZip64, zip64([](Archive &a) { a.zip64DirectoryDisk = 1; }));
    add("ZIP64 entries on disk differ", invalidZip64, zip64([](Archive &a) { a.zip64EntriesOnDisk = 3; }));
    add("ZIP64 extensible data", invalidZip64, zip64([](Archive &a) { a.zip64ExtensibleData = "extra"; }));
    // The declared size is the usual 44, but five more bytes lie between the record and the
    // locator. The record thus no longer ends where the locator begins, although its own fields
    // look right.
    add("ZIP64 record longer than declared", invalidZip64, zip64([](Archive &a) {
        a.zip64ExtensibleData = "extra";
        a.zip64RecordSize = 44;
    }));

    const char *directoryLimits = "LIVP directory exceeds limits";
    add("one entry", directoryLimits, [](Archive &a, const Layout &) { a.entries.removeLast(); });
    add("17 entries", directoryLimits, [](Archive &a, const Layout &) {
        for (int i = 0; i < 15; ++i)
            a.entries << folder("d" + QByteArray::number(i) + "/");
    });
    add("ZIP64 with 17 entries", directoryLimits, [](Archive &a, const Layout &) {
        for (int i = 0; i < 15; ++i)
            a.entries << folder("d" + QByteArray::number(i) + "/");
        // Has to come after the folders are added so that they are converted too.
        makeZip64(a);
    });
    add("directory of 65537 bytes", directoryLimits, [](Archive &a, const Layout &base) {
        a.entries[0].comment = QByteArray(int(65537 - base.directorySize), 'c');
    });
    // With the true size and an offset one too high, the directory would end one byte beyond the
    // place where the end record starts. The next row misses that place by one byte on the other
    // side.
    add("directory offset one byte late", directoryLimits, [](Archive &a, const Layout &base) {
        a.directoryOffset = quint32(base.directoryOffset + 1);
    });
    add("directory size one byte short", directoryLimits, [](Archive &a, const Layout &base) {
        a.directorySize = quint32(base.directorySize - 1);
    });
    // The ZIP64 record and locator are written but no field of the end record points to them. The
    // classic directory then ends 76 bytes before the end record, 56 for the record and 20 for the
    // locator, and that gap is not accepted.
    add("classic directory before a ZIP64 record", directoryLimits, [](Archive &a, const Layout &) {
        makeZip64(a);
        a.zip64EndFields = 0;
    });
    add("ZIP64 directory size short", directoryLimits, zip64([](Archive &a) { a.zip64DirectorySize = 100; }));

    const char *invalidEntry = "Invalid LIVP entry";
    add("central header signature", invalidEntry, movie([](Entry &e) { e.centralSignature = 0x02014b51; }));
    // Both counts announce a third entry, while the padding leaves 45 bytes for it, one less than
    // the fixed part of a central header.
    add("fewer than 46 bytes left", invalidEntry, [](Archive &a, const Layout &) {
        a.entriesOnDisk = 3;
        a.totalEntries = 3;
        a.directoryPadding = QByteArray(45, '\0');
    });

    const char *unsafeEntry = "Unsupported or unsafe LIVP entry";
    add("name of 1025 bytes", unsafeEntry, renamePhoto("d/" + QByteArray(1025 - 2 - 5, 'n') + ".heic"));
    add("central extra of 4097 bytes", unsafeEntry,
        onPhoto([](Entry &e) { e.centralExtra = extraBlock(0xcafe, 4093); }));
    // The movie is the last record in the directory, so a comment length of 1 with no comment
    // makes it reach one byte past the end.
    add("record overruns the directory", unsafeEntry, movie([](Entry &e) { e.commentLength = 1; }));
    add("disk start", unsafeEntry, onPhoto([](Entry &e) { e.diskStart = 1; }));
    add("encrypted", unsafeEntry, onPhoto([](Entry &e) { e.flags = 0x0001; }));
    add("flag bit 4", unsafeEntry, movie([](Entry &e) { e.flags = 0x0010; }));
    add("strong encryption", unsafeEntry, onPhoto([](Entry &e) { e.flags = 0x0041; }));
    add("masked header values", unsafeEntry, onPhoto([](Entry &e) { e.flags = 0x2000; }));
    add("method bzip2", unsafeEntry, movie([](Entry &e) { e.method = 12; }));
    add("method deflate64", unsafeEntry, movie([](Entry &e) { e.method = 9; }));
    // The upper 16 bits of the attributes hold the Unix file mode, and 0xa1ff is a symbolic link
    // with all permissions. Extracting such an entry as a file would write the link's target as
    // contents.
    add("symbolic link", unsafeEntry, onPhoto([](Entry &e) { e.externalAttributes = 0xa1ff0000; }));

    const char *unsafeName = "Unsafe LIVP entry name";
    add("empty name", unsafeName, renamePhoto(""));
    // The length is given because a plain string literal would end at the NUL and the name would
    // become just IMG.
    add("NUL in name", unsafeName, renamePhoto(QByteArray("IMG\0.HEIC", 9)));
    add("backslash", unsafeName, renamePhoto("dir\\IMG.HEIC"));
    add("colon", unsafeName, renamePhoto("C:IMG.HEIC"));
    add("leading slash", unsafeName, renamePhoto("/IMG.HEIC"));
    add("parent component first", unsafeName, renamePhoto("../IMG.HEIC"));
    add("parent component inside", unsafeName, renamePhoto("dir/../IMG.HEIC"));
    add("current component first", unsafeName, renamePhoto("./IMG.HEIC"));
    add("current component inside", unsafeName, renamePhoto("dir/./IMG.HEIC"));
    // The name rules hold for folders as well as for files, even though a folder is not extracted.
    add("parent folder entry", unsafeName, [](Archive &a, const Layout &) { a.entries << folder("dir/../"); });

    const char *invalidExtra = "Invalid LIVP extra data";
    // Three bytes are fewer than the four that an extra block needs for its id and size.
    add("extra block header cut", invalidExtra, onPhoto([](Entry &e) { e.centralExtra = "\x55\x54\x05"; }));
    add("extra block data past the field", invalidExtra, onPhoto([](Entry &e) {
        e.centralExtra = extraBlock(0x5455, 4);
        // Byte 2 is the low byte of the block's size, which now claims five data bytes where four
        // follow.
        e.centralExtra[2] = 5;
    }));
    // A full ZIP64 block has 4 bytes of header and 24 of data. The extra length is one less, and
    // the comment length of 1 takes up the byte left over, so the record's total length stays
    // right and only the check of the block itself can fail.
    add("ZIP64 block data past the field", invalidExtra, movie([](Entry &e) {
        e.zip64Fields = zipwriter::Zip64All;
        e.extraLength = 4 + 23;
        e.commentLength = 1;
    }));

    const char *invalidZip64Entry = "Invalid LIVP ZIP64 entry";
    add("two ZIP64 blocks", invalidZip64Entry, movie([](Entry &e) {
        e.zip64Fields = zipwriter::Zip64All;
        e.zip64Blocks = 2;
    }));
    add("ZIP64 block without the offset", invalidZip64Entry, movie([](Entry &e) {
        e.zip64Fields = zipwriter::Zip64All;
        // Removes the last of the three 8-byte values. The sizes are still there, but the offset,
        // which is marked as being in the block, is not.
        e.zip64BlockTrim = 8;
    }));
    add("ZIP64 block one byte short", invalidZip64Entry, onPhoto([](Entry &e) {
        e.zip64Fields = zipwriter::Zip64Compressed;
        e.zip64BlockTrim = 1;
    }));
    add("empty ZIP64 block for a marked size", invalidZip64Entry, movie([](Entry &e) {
        e.zip64Fields = zipwriter::Zip64Uncompressed;
        e.zip64BlockTrim = 8;
    }));

    const char *entryLimits = "LIVP entry exceeds limits";
    // Without a ZIP64 block to replace it, the marker counts as an ordinary value of 4294967295
    // bytes and fails the size limit.
    add("compressed size marker without ZIP64", entryLimits, movie([](Entry &e) { e.compressedSize = 0xFFFFFFFFu; }));
    add("uncompressed size marker without ZIP64", entryLimits, movie([](Entry &e) {
        e.uncompressedSize = 0xFFFFFFFFu;
    }));
    add("offset marker without ZIP64", entryLimits, movie([](Entry &e) { e.localHeaderOffset = 0xFFFFFFFFu; }));
    // The limit is 268435456 bytes, or 256 MiB, so this is the first size refused. The next row
    // shows that the same limit holds for a size taken from a ZIP64 block.
    add("uncompressed size of 268435457", entryLimits, movie([](Entry &e) { e.uncompressedSize = 268435457; }));
    add("ZIP64 uncompressed size of 268435457", entryLimits, movie([](Entry &e) {
        e.uncompressedSize = 268435457;
        e.zip64Fields = zipwriter::Zip64Uncompressed;
    }));
    add("stored sizes differ", entryLimits, onPhoto([](Entry &e) { e.uncompressedSize = e.data.size() + 1; }));
    // A local header has 30 fixed bytes, so one that starts 29 bytes before the directory cannot
    // fit and is refused by its offset alone. At 30 it just fits and is read, and then fails
    // because the bytes found there are no header.
    add("local header 29 bytes before the directory", entryLimits, [](Archive &a, const Layout &base) {
        a.entries[1].localHeaderOffset = quint64(base.directoryOffset - 29);
    });

    const char *inconsistentHeader = "Inconsistent LIVP entry header";
    add("local header 30 bytes before the directory", inconsistentHeader, [](Archive &a, const Layout &base) {
        a.entries[1].localHeaderOffset = quint64(base.directoryOffset - 30);
    });
    add("local header signature", inconsistentHeader, movie([](Entry &e) { e.localSignature = 0x04034b51; }));
    add("local flags differ", inconsistentHeader, onPhoto([](Entry &e) { e.localFlags = 0x0800; }));
    add("local method differs", inconsistentHeader, onPhoto([](Entry &e) { e.localMethod = 8; }));
    add("local name length differs", inconsistentHeader, movie([](Entry &e) { e.localNameLength = 13; }));
    add("local extra of 4097 bytes", inconsistentHeader,
        movie([](Entry &e) { e.localExtra = extraBlock(0xcafe, 4093); }));

    const char *truncatedEntry = "Truncated LIVP entry";
    // The movie is the last data before the directory, so one more byte of compressed size reaches
    // into the directory.
    add("data runs into the directory", truncatedEntry, [](Archive &a, const Layout &base) {
        a.entries[1].compressedSize = quint64(base.compressedSizes.at(1) + 1);
    });
    // The other name is also 13 bytes long, so the length check passes and only the comparison of
    // the bytes can tell the two apart.
    add("local name differs", truncatedEntry, onPhoto([](Entry &e) { e.localName = QByteArray("IMG_0001.HEIX"); }));

    const char *inconsistentSizes = "Inconsistent LIVP sizes or checksum";
    add("local CRC differs", inconsistentSizes, onPhoto([](Entry &e) { e.localCrc = 0x12345678; }));
    add("local compressed size differs", inconsistentSizes, movie([](Entry &e) { e.localCompressedSize = 17; }));
    add("local uncompressed size differs", inconsistentSizes, movie([](Entry &e) { e.localUncompressedSize = 17; }));
    // Zeros in the local header stand for values that follow the data only if the flag for a data
    // descriptor is set. Without it they count as a mismatch with the directory.
    add("zero local values without descriptor flag", inconsistentSizes, movie([](Entry &e) {
        e.localCrc = 0;
        e.localCompressedSize = 0;
        e.localUncompressedSize = 0;
    }));

    const char *overlapping = "Overlapping LIVP entries";
    // Two directory records lead to the same local header, so their byte ranges coincide. This
    // must be reported as an overlap and not as a second photo.
    add("photo listed twice", overlapping, [](Archive &a, const Layout &) { a.directoryOrder = {0, 0, 1}; });
    add("folder listed twice", overlapping, [](Archive &a, const Layout &) {
        a.entries << folder("live/");
        // The folder is entry 2. It has no data, but its local header takes up space and must not
        // be shared either. The two records are not neighbours, so comparing each record with the
        // one before it in the directory would not be enough.
        a.directoryOrder = {2, 0, 2, 1};
    });

    add("folder with data", "Invalid LIVP folder", [](Archive &a, const Layout &) {
        a.entries << zipwriter::storedEntry("live/", "x");
    });
    add("deflated folder", "Invalid LIVP folder", [](Archive &a, const Layout &) {
        a.entries << zipwriter::deflatedEntry("live/", QByteArray());
    });

    add("two photos", "LIVP must contain one photo", [](Archive &a, const Layout &) {
        a.entries << zipwriter::storedEntry("IMG_0002.JPG", "jpeg");
    });
    add("empty photo", "LIVP must contain one photo", onPhoto([](Entry &e) { e.data.clear(); }));
    add("two movies", "LIVP must contain one movie", [](Archive &a, const Layout &) {
        a.entries << zipwriter::storedEntry("clip.mp4", "mp4");
    });
    add("empty movie", "LIVP must contain one movie", movie([](Entry &e) { e.data.clear(); }));

    const char *unsupported = "Unsupported LIVP contents";
    add("text file", unsupported,
        [](Archive &a, const Layout &) { a.entries << zipwriter::storedEntry("notes.txt", "hi"); });
    add("name without suffix", unsupported,
        [](Archive &a, const Layout &) { a.entries << zipwriter::storedEntry("README", "hi"); });
    add("photo suffix not last", unsupported, renamePhoto("IMG_0001.HEIC.zip"));

    const char *incomplete = "Incomplete or changed LIVP archive";
    // Both entries are sound, but four bytes of the directory remain after the last one. The
    // reader finds this only at the end, hence the general message.
    add("directory longer than its entries", incomplete,
        [](Archive &a, const Layout &) { a.directoryPadding = QByteArray(4, '\0'); });
    // A folder takes the movie's place so that there are still two entries; with a single one the
    // archive would fail the entry count first.
    add("no movie", incomplete, [](Archive &a, const Layout &) { a.entries[1] = folder("live/"); });
    add("no photo", incomplete, [](Archive &a, const Layout &) { a.entries[0] = folder("live/"); });
}

void TestLivpArchive::rejectsMalformedArchives()
{
    QFETCH(Mutation, mutate);
    QFETCH(QString, error);

    const QString path = writeBent(mutate);

    QString reported = QStringLiteral("stale");
    const LivpArchive result = readLivpArchive(path, makeCancelFlag(), &reported);
    QCOMPARE(reported, error);
    // A failed read must return an empty record, so that a caller cannot pick up the photo found
    // before the movie turned out to be bad.
    QCOMPARE(result, LivpArchive());
    QVERIFY(result.photo.name.isNull() && result.movie.suffix.isNull());
    QCOMPARE(readLivpArchive(path, CancelFlag(), nullptr), LivpArchive());
}

void TestLivpArchive::zip64ArchiveReadsLikeItsClassicTwin()
{
    const Archive classic = baseArchive();
    Archive twin = classic;
    makeZip64(twin);
    Layout classicLayout;
    Layout twinLayout;
    const QString classicPath = writeArchive(classic, &classicLayout);
    const QString twinPath = writeArchive(twin, &twinLayout);
    // Makes sure that the twin really has a ZIP64 record; otherwise the comparison would be
    // between two classic archives.
    QVERIFY(twinLayout.zip64RecordOffset > 0);

    const LivpArchive a = readLivpArchive(classicPath, CancelFlag(), nullptr);
    const LivpArchive b = readLivpArchive(twinPath, CancelFlag(), nullptr);
    QVERIFY(a.isValid() && b.isValid());
    // The data offset is left out here because it is the one field of an entry that may differ
    // between the twins.
    for (const auto &pair : {qMakePair(a.photo, b.photo), qMakePair(a.movie, b.movie)}) {
        QCOMPARE(pair.second.name, pair.first.name);
        QCOMPARE(pair.second.suffix, pair.first.suffix);
        QCOMPARE(pair.second.compressedSize, pair.first.compressedSize);
        QCOMPARE(pair.second.uncompressedSize, pair.first.uncompressedSize);
        QCOMPARE(pair.second.crc, pair.first.crc);
        QCOMPARE(pair.second.method, pair.first.method);
    }
    // The local ZIP64 blocks move the data; the reader must follow them.
    QCOMPARE(b.movie.dataOffset, twinLayout.dataOffsets.at(1));
    const QString out = newPath(QStringLiteral(".mov"));
    QVERIFY(extractLivpEntry(twinPath, b, b.movie, out, CancelFlag(), nullptr));
    QCOMPARE(fileBytes(out), classic.entries.at(1).data);
}

// The locator may point at most 56 bytes before the end record; a record that does not end at the locator
// is a broken ZIP64 directory, one that could not even fit is a broken locator.
void TestLivpArchive::zip64LocatorOffsetBound()
{
    Archive archive = baseArchive();
    makeZip64(archive);
    Layout layout;
    zipwriter::build(archive, &layout);

    // The true record lies 76 bytes before the end record, as the 20-byte locator stands between
    // them. At 56 a record would fit before the end record but cover the locator, so the offset
    // passes the locator's check and the directory's check fails. One byte later, as tried below,
    // not even the record fits.
    archive.locatorRecordOffset = quint64(layout.endRecordOffset - 56);
    QString error;
    readLivpArchive(writeArchive(archive), CancelFlag(), &error);
    QCOMPARE(error, QStringLiteral("Invalid LIVP ZIP64 directory"));

    archive.locatorRecordOffset = quint64(layout.endRecordOffset - 55);
    readLivpArchive(writeArchive(archive), CancelFlag(), &error);
    QCOMPARE(error, QStringLiteral("Invalid LIVP ZIP64 locator"));
}

void TestLivpArchive::sizeLimits_data()
{
    QTest::addColumn<QByteArray>("raw");          // a raw file, when not empty
    QTest::addColumn<qint64>("photoZeroes");      // else: a stored photo of this many zero bytes
    QTest::addColumn<qint64>("archiveSize");      // ... grown to this size by a hole before the directory
    QTest::addColumn<QString>("error");

    const QByteArray header("PK\x03\x04", 4);
    // The smallest end record is 22 bytes long. A file of 21 is refused by its size; one of 22
    // passes that check and then fails because it holds no end record.
    QTest::newRow("21 bytes") << header + QByteArray(17, '\0') << qint64(0) << qint64(0)
                              << QStringLiteral("Invalid or oversized LIVP archive");
    QTest::newRow("22 bytes") << header + QByteArray(18, '\0') << qint64(0) << qint64(0)
                              << QStringLiteral("Invalid LIVP directory");
    // The limit is twice the largest entry plus 1 MiB: 2 * 268435456 + 1048576 = 537919488. The
    // next row adds a single byte.
    QTest::newRow("archive of 537919488 bytes, photo of 268435456")
        << QByteArray() << qint64(268435456) << qint64(537919488) << QString();
    QTest::newRow("archive of 537919489 bytes")
        << QByteArray() << qint64(268435456) << qint64(537919489)
        << QStringLiteral("Invalid or oversized LIVP archive");
    QTest::newRow("photo of 268435457 bytes")
        << QByteArray() << qint64(268435457) << qint64(0) << QStringLiteral("LIVP entry exceeds limits");
}

void TestLivpArchive::sizeLimits()
{
    QFETCH(QByteArray, raw);
    QFETCH(qint64, photoZeroes);
    QFETCH(qint64, archiveSize);
    QFETCH(QString, error);

    QString path = newPath();
    Archive archive = baseArchive();
    Layout layout;
    if (!raw.isEmpty()) {
        QVERIFY(writeBytes(path, raw));
    } else {
        // Sparse files: the zero bytes are holes, so the limits cost no disk space.
        archive.entries[0].data.clear();
        archive.entries[0].zeroFill = photoZeroes;
        QVERIFY(zipwriter::writeFile(path, archive, &layout));
        if (archiveSize > 0) {
            // The first write shows how large the archive is without a gap. The gap adds exactly
            // its own length, so the second write reaches the wanted size; the check below
            // confirms it.
            archive.gapBeforeDirectory = archiveSize - layout.size;
            QVERIFY(zipwriter::writeFile(path, archive, &layout));
            QCOMPARE(QFileInfo(path).size(), archiveSize);
        }
    }

    QString reported = QStringLiteral("stale");
    const LivpArchive result = readLivpArchive(path, CancelFlag(), &reported);
    QCOMPARE(reported, error);
    if (error.isEmpty()) {
        verifyRead(archive, layout, path, result);
        QCOMPARE(result.photo.uncompressedSize, photoZeroes);
    } else {
        QCOMPARE(result, LivpArchive());
    }
}

void TestLivpArchive::reportsOpenErrorAndCancellation()
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.livp"));
    // Opening the same path with QFile gives the system's own message to compare with, so the test
    // does not depend on its wording.
    QFile probeFile(missing);
    QVERIFY(!probeFile.open(QIODevice::ReadOnly));
    QString error;
    QCOMPARE(readLivpArchive(missing, CancelFlag(), &error), LivpArchive());
    QCOMPARE(error, probeFile.errorString());
    QVERIFY(!error.isEmpty());

    // A folder is no archive, but which error it gives depends on the platform, so only the
    // presence of a message is checked.
    readLivpArchive(m_dir.path(), CancelFlag(), &error);
    QVERIFY(!error.isEmpty());

    const QString path = writeArchive(baseArchive());
    const CancelFlag cancelled = makeCancelFlag();
    cancel(cancelled);
    QCOMPARE(readLivpArchive(path, cancelled, &error), LivpArchive());
    QCOMPARE(error, QStringLiteral("Cancelled"));
    // The file is missing and the call is cancelled. Reporting the cancellation shows that the
    // flag is looked at before the file's open error is returned.
    QCOMPARE(readLivpArchive(missing, cancelled, &error), LivpArchive());
    QCOMPARE(error, QStringLiteral("Cancelled"));
    QVERIFY(readLivpArchive(path, makeCancelFlag(), &error).isValid());
    QVERIFY(error.isNull());
}

void TestLivpArchive::noticesChangesWhileReading_data()
{
    // The probe point is carried as an int because no meta-type is declared here for its enum; the
    // test converts it back.
    QTest::addColumn<int>("point");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<ProbeAction>("action");
    QTest::addColumn<QString>("error");

    const auto row = [](const char *tag, LivpProbePoint point, qint64 value, ProbeAction action, const QString &error) {
        QTest::newRow(tag) << int(point) << value << action << error;
    };
    // The cut comes after the reader has accepted the end record, so the directory's size is known
    // but only 10 of its bytes can still be read.
    row("directory cut short", LivpProbePoint::BeforeDirectoryRead, 0,
        [](ProbeContext &c) { truncateFile(c.archivePath, c.layout.directoryOffset + 10); },
        QStringLiteral("Truncated LIVP directory"));
    row("cancelled before the second entry", LivpProbePoint::BeforeEntry, 1,
        [](ProbeContext &c) { cancel(c.cancel); }, QStringLiteral("Cancelled"));
    // Ten bytes of the 30-byte header are left. In the next row 33 are left, so the header is
    // whole but only three bytes of the name remain, which is reported differently.
    row("local header cut off", LivpProbePoint::BeforeEntry, 1,
        [](ProbeContext &c) { truncateFile(c.archivePath, c.layout.localHeaderOffsets.at(1) + 10); },
        QStringLiteral("Inconsistent LIVP entry header"));
    row("local name cut off", LivpProbePoint::BeforeEntry, 1,
        [](ProbeContext &c) { truncateFile(c.archivePath, c.layout.localHeaderOffsets.at(1) + 33); },
        QStringLiteral("Truncated LIVP entry"));
    // By now the loop over the entries has ended, so the cancellation is met by the final check,
    // which reports it together with changes to the file.
    row("cancelled after the last entry", LivpProbePoint::AfterEntries, 0,
        [](ProbeContext &c) { cancel(c.cancel); }, kIncomplete);
    row("touched while reading", LivpProbePoint::AfterEntries, 0,
        [](ProbeContext &c) { shiftModificationTime(c.archivePath, 5); }, kIncomplete);
    row("grown while reading", LivpProbePoint::AfterEntries, 0, [](ProbeContext &c) {
        QFile file(c.archivePath);
        QVERIFY(file.open(QIODevice::Append));
        file.write("x");
    }, kIncomplete);
}

void TestLivpArchive::noticesChangesWhileReading()
{
    QFETCH(int, point);
    QFETCH(qint64, value);
    QFETCH(ProbeAction, action);
    QFETCH(QString, error);

    ProbeContext context;
    context.archivePath = writeArchive(baseArchive(), &context.layout);
    context.cancel = makeCancelFlag();
    // A read without a probe proves that the archive is sound and the flag not yet set, so the
    // failure below can come only from the action.
    QVERIFY(readLivpArchive(context.archivePath, context.cancel, nullptr).isValid());

    QString reported;
    LivpArchive result;
    {
        // The block limits the probe to this one read.
        ScopedProbe probe(probeAt(LivpProbePoint(point), value, context, action));
        result = readLivpArchive(context.archivePath, context.cancel, &reported);
    }
    QCOMPARE(reported, error);
    QCOMPARE(result, LivpArchive());
}

void TestLivpArchive::extractionReplacesExistingOutput()
{
    const Archive spec = baseArchive();
    const QString path = writeArchive(spec);
    const LivpArchive archive = readLivpArchive(path, CancelFlag(), nullptr);
    QVERIFY(archive.isValid());

    const QString folder = m_dir.filePath(QStringLiteral("replace"));
    QVERIFY(QDir().mkpath(folder));
    const QString output = folder + QStringLiteral("/IMG_0001.MOV");
    // The old output is longer than the movie's 20000 bytes, so a tail left over from it would
    // show up in the comparison.
    QVERIFY(writeBytes(output, QByteArray(100000, 'p')));
    QString error = QStringLiteral("stale");
    QVERIFY(extractLivpEntry(path, archive, archive.movie, output, makeCancelFlag(), &error));
    QVERIFY(error.isNull());
    QCOMPARE(fileBytes(output), spec.entries.at(1).data);
    QVERIFY(extractLivpEntry(path, archive, archive.photo, output, CancelFlag(), nullptr));
    QCOMPARE(fileBytes(output), spec.entries.at(0).data);
    // No temporary file is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("IMG_0001.MOV")});
}

namespace {
// What goes wrong with an extraction. None means that the fault is already in the archive's
// payload or sizes. The values up to OutputInMissingFolder take effect before the call, and the
// rest through a probe while it runs.
enum class Twist {
    None,
    CancelFirst,
    TouchArchive,
    RewriteArchive,
    DeleteArchive,
    GarbleArchive,
    ForeignEntry,
    StaleRecord,
    OutputInMissingFolder,
    CancelAtFirstChunk,
    CancelAtSecondChunk,
    TruncateAtFirstChunk,
    CancelAfterPayload,
    TouchAfterPayload,
    ReplaceAfterPayload,
};
}
// Stands outside the unnamed namespace because the macro has to be used at global scope.
Q_DECLARE_METATYPE(Twist)

void TestLivpArchive::extractionFailuresLeaveOutputAsItWas_data()
{
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<int>("which"); // 0 photo, 1 movie
    QTest::addColumn<Twist>("twist");
    QTest::addColumn<QString>("error");

    const Mutation none = [](Archive &, const Layout &) {};
    // Noise of 200000 bytes takes four chunks of 65536 whether stored or deflated, so a second
    // chunk exists for the probes to stop at.
    const Mutation big = [](Archive &a, const Layout &) {
        a.entries[0].data = noise(200000, 5);
        a.entries[1].data = noise(200000, 6);
    };
    const auto row = [](const char *tag, Mutation mutate, int which, Twist twist, const char *error) {
        QTest::newRow(tag) << mutate << which << twist << QString::fromUtf8(error);
    };

    row("cancelled before starting", none, 1, Twist::CancelFirst, "Cancelled");
    row("archive touched since it was read", none, 1, Twist::TouchArchive, "LIVP source changed");
    row("archive rewritten since it was read", none, 0, Twist::RewriteArchive, "LIVP source changed");
    row("archive deleted since it was read", none, 1, Twist::DeleteArchive, "No such file or directory");
    row("archive no longer a LIVP", none, 1, Twist::GarbleArchive, "Invalid or oversized LIVP archive");
    row("entry not in the archive", none, 1, Twist::ForeignEntry, "LIVP source changed");
    row("stale archive record", none, 0, Twist::StaleRecord, "LIVP source changed");
    // The expected message is left empty here because it comes from the system; the test fills it
    // in when it runs.
    row("output folder missing", none, 1, Twist::OutputInMissingFolder, "");
    row("cancelled at the first chunk", big, 1, Twist::CancelAtFirstChunk, "Cancelled");
    row("cancelled at the second stored chunk", big, 0, Twist::CancelAtSecondChunk, "Cancelled");
    row("cancelled at the second deflated chunk", big, 1, Twist::CancelAtSecondChunk, "Cancelled");
    row("stored payload truncated", big, 0, Twist::TruncateAtFirstChunk, "Truncated LIVP payload");
    row("deflated payload truncated", big, 1, Twist::TruncateAtFirstChunk, "Truncated LIVP payload");
    row("cancelled after the payload", none, 1, Twist::CancelAfterPayload, "LIVP changed or operation cancelled");
    row("touched during extraction", none, 0, Twist::TouchAfterPayload, "LIVP changed or operation cancelled");
    row("replaced during extraction", none, 1, Twist::ReplaceAfterPayload, "LIVP changed or operation cancelled");

    // The three lowest bits of 0x07 mark a final block of type 3, which deflate reserves, so the
    // decoder must fail on the first byte.
    row("reserved deflate block type",
        [](Archive &a, const Layout &) { a.entries[1].payload = QByteArray("\x07\x00\x00\x00", 4); },
        1, Twist::None, "Invalid LIVP compressed data");
    row("data after the deflate stream", [](Archive &a, const Layout &) {
        a.entries[1].payload = zipwriter::rawDeflate(a.entries[1].data) + "JUNK";
    }, 1, Twist::None, "Trailing LIVP compressed data");
    // The stream ends within the first chunk, and the 70000 zero bytes after it are more than one
    // chunk holds. The extractor must therefore notice surplus data in the same chunk as well as
    // input it has not read yet.
    row("deflate stream ending a chunk early", [](Archive &a, const Layout &) {
        a.entries[1].payload = zipwriter::rawDeflate(a.entries[1].data) + QByteArray(70000, '\0');
    }, 1, Twist::None, "Trailing LIVP compressed data");
    // The block header of 5 bytes and 65531 bytes of data fill the first chunk of 65536 exactly.
    // Nothing is left over in that chunk when the stream ends; only the ten bytes in the next one
    // give the surplus away.
    row("deflate stream ending with the first chunk", [](Archive &a, const Layout &) {
        a.entries[1].data = noise(65536 - 5, 8);
        a.entries[1].payload = storedDeflateBlock(a.entries[1].data) + "0123456789";
    }, 1, Twist::None, "Trailing LIVP compressed data");
    // All input is used up before the stream reaches its end. The decoder sees no bad data, so the
    // fault appears only in the final check of size and checksum.
    row("deflate stream cut short", [](Archive &a, const Layout &) {
        a.entries[1].payload = zipwriter::rawDeflate(a.entries[1].data).chopped(5);
    }, 1, Twist::None, "LIVP checksum or size mismatch");
    row("deflated CRC wrong",
        [](Archive &a, const Layout &) { a.entries[1].crc = zipwriter::crc32Of(a.entries[1].data) ^ 1; },
        1, Twist::None, "LIVP checksum or size mismatch");
    row("stored CRC wrong",
        [](Archive &a, const Layout &) { a.entries[0].crc = zipwriter::crc32Of(a.entries[0].data) ^ 1; },
        0, Twist::None, "LIVP checksum or size mismatch");
    // The output passes the declared size by one byte, which is refused while writing. In the next
    // row the output stays one byte short, and that can be known only at the end.
    row("deflated data longer than declared",
        [](Archive &a, const Layout &) { a.entries[1].uncompressedSize = a.entries[1].data.size() - 1; },
        1, Twist::None, "Invalid LIVP output size or write failure");
    row("deflated data shorter than declared",
        [](Archive &a, const Layout &) { a.entries[1].uncompressedSize = a.entries[1].data.size() + 1; },
        1, Twist::None, "LIVP checksum or size mismatch");
    row("large deflated CRC wrong", [](Archive &a, const Layout &) {
        a.entries[1].data = textBytes(2 << 20);
        a.entries[1].crc = zipwriter::crc32Of(a.entries[1].data) ^ 0x80000000u;
    }, 1, Twist::None, "LIVP checksum or size mismatch");
}

void TestLivpArchive::extractionFailuresLeaveOutputAsItWas()
{
    QFETCH(Mutation, mutate);
    QFETCH(int, which);
    QFETCH(Twist, twist);
    QFETCH(QString, error);

    // Each fault is tried with and without an earlier output: the first must keep its old
    // contents, the second must leave no file at all.
    for (const bool outputExisted : {true, false}) {
        Archive spec;
        ProbeContext context;
        context.archivePath = writeBent(mutate, &spec, &context.layout);
        context.cancel = makeCancelFlag();
        // Reads with an empty flag, so that the context's flag is used for the extraction alone.
        LivpArchive archive = readLivpArchive(context.archivePath, CancelFlag(), nullptr);
        QVERIFY(archive.isValid());
        LivpEntry entry = which == 0 ? archive.photo : archive.movie;

        const QString outputFolder = m_dir.filePath(QStringLiteral("out%1").arg(++m_counter));
        QVERIFY(QDir().mkpath(outputFolder));
        context.outputPath = outputFolder + QStringLiteral("/result.bin");
        const QByteArray previous("previous output");
        if (outputExisted)
            QVERIFY(writeBytes(context.outputPath, previous));

        // Kept because one twist redirects the output path, and the earlier output has to be
        // checked at its old place.
        const QString originalOutput = context.outputPath;
        QString expected = error;
        LivpProbe probe;
        // Only stores the probe. It is installed around the extraction further down, so the reads
        // and checks before it are not disturbed.
        const auto at = [&](LivpProbePoint point, qint64 value, ProbeAction action) {
            probe = probeAt(point, value, context, action);
        };
        switch (twist) {
        case Twist::None:
            break;
        case Twist::CancelFirst:
            cancel(context.cancel);
            break;
        case Twist::TouchArchive:
            shiftModificationTime(context.archivePath, -5);
            break;
        case Twist::RewriteArchive: {
            Archive other = spec;
            // New noise of the same length keeps the sizes and offsets as they were, so the
            // photo's checksum still differs where the layout does not.
            other.entries[0].data = noise(other.entries[0].data.size(), 99);
            QVERIFY(zipwriter::writeFile(context.archivePath, other));
            break;
        }
        case Twist::DeleteArchive:
            QVERIFY(QFile::remove(context.archivePath));
            break;
        case Twist::GarbleArchive: {
            QFile file(context.archivePath);
            // Opening for reading and writing keeps the contents, so just the first two bytes are
            // replaced and the archive no longer starts with a local header.
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write("ZZ");
            break;
        }
        case Twist::ForeignEntry:
            // Changes the caller's copy of the entry, which then matches neither entry of an
            // archive that is itself unchanged.
            entry.crc ^= 1;
            break;
        case Twist::StaleRecord:
            archive.modifiedMs -= 1000;
            break;
        case Twist::OutputInMissingFolder: {
            context.outputPath = outputFolder + QStringLiteral("/missing/result.bin");
            // A QSaveFile on the same path gives the message that the extraction is expected to
            // pass on.
            QSaveFile reference(context.outputPath);
            QVERIFY(!reference.open(QIODevice::WriteOnly));
            expected = reference.errorString();
            QVERIFY(!expected.isEmpty());
            break;
        }
        case Twist::CancelAtFirstChunk:
            at(LivpProbePoint::BeforeChunk, 0, [](ProbeContext &c) { cancel(c.cancel); });
            break;
        case Twist::CancelAtSecondChunk:
            at(LivpProbePoint::BeforeChunk, 65536, [](ProbeContext &c) { cancel(c.cancel); });
            break;
        case Twist::TruncateAtFirstChunk: {
            // The cut lies 1000 bytes into the payload, well within the first chunk, and is made
            // just before that chunk is read.
            const qint64 cut = entry.dataOffset + 1000;
            at(LivpProbePoint::BeforeChunk, 0, [cut](ProbeContext &c) { truncateFile(c.archivePath, cut); });
            break;
        }
        case Twist::CancelAfterPayload:
            at(LivpProbePoint::AfterPayload, entry.compressedSize, [](ProbeContext &c) { cancel(c.cancel); });
            break;
        case Twist::TouchAfterPayload:
            at(LivpProbePoint::AfterPayload, entry.compressedSize,
               [](ProbeContext &c) { shiftModificationTime(c.archivePath, 5); });
            break;
        case Twist::ReplaceAfterPayload:
            // The open handle still sees the old file; only the path tells that the archive was replaced.
            at(LivpProbePoint::AfterPayload, entry.compressedSize, [](ProbeContext &c) {
                const QString copy = c.archivePath + QStringLiteral(".new");
                QVERIFY(QFile::copy(c.archivePath, copy));
                shiftModificationTime(copy, 5);
                const QByteArray from = QFile::encodeName(copy);
                const QByteArray to = QFile::encodeName(c.archivePath);
                // The C function is used because QFile::rename refuses to replace an existing
                // file.
                QVERIFY(::rename(from.constData(), to.constData()) == 0);
            });
            break;
        }

        QString reported;
        bool ok = true;
        {
            ScopedProbe scoped(probe);
            ok = extractLivpEntry(context.archivePath, archive, entry, context.outputPath, context.cancel, &reported);
        }
        QVERIFY(!ok);
        QCOMPARE(reported, expected);
        if (outputExisted)
            QCOMPARE(fileBytes(originalOutput), previous);
        // Checks the path that was really given to the extraction, unless it is the one where the
        // earlier output still stands.
        if (!outputExisted || context.outputPath != originalOutput)
            QVERIFY(!QFileInfo::exists(context.outputPath));
        // Nothing else was left in the output folder: no temporary file, no partial output.
        const QStringList left = QDir(outputFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QCOMPARE(left, outputExisted ? QStringList{QStringLiteral("result.bin")} : QStringList());
    }
}

// When the output cannot be put in place at the very end, the save file's own error is reported.
void TestLivpArchive::extractionCommitFailure()
{
    ProbeContext context;
    context.archivePath = writeArchive(baseArchive(), &context.layout);
    const LivpArchive archive = readLivpArchive(context.archivePath, CancelFlag(), nullptr);
    QVERIFY(archive.isValid());
    const QString folder = m_dir.filePath(QStringLiteral("commit"));
    QVERIFY(QDir().mkpath(folder));
    context.outputPath = folder + QStringLiteral("/result.mov");

    QString error;
    {
        const ProbeAction blockOutput = [](ProbeContext &c) {
            // A folder with something in it now stands at the output path, so the finished
            // temporary file cannot be renamed onto it. It appears only after the payload has been
            // written, which leaves the commit as the step that fails.
            QVERIFY(QDir().mkpath(c.outputPath + QStringLiteral("/inside")));
        };
        ScopedProbe probe(probeAt(LivpProbePoint::AfterPayload, archive.movie.compressedSize, context, blockOutput));
        QVERIFY(!extractLivpEntry(context.archivePath, archive, archive.movie, context.outputPath, CancelFlag(),
                                  &error));
    }
    QVERIFY(!error.isEmpty());
    // The extractor's own messages about the archive contain this word, so its absence shows that
    // the text came from the save file.
    QVERIFY(!error.contains(QStringLiteral("LIVP")));
    QVERIFY(QFileInfo(context.outputPath).isDir());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("result.mov")});
}

void TestLivpArchive::refusesToOverwriteTheArchive_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("same path") << QStringLiteral("same");
    QTest::newRow("path through a parent step") << QStringLiteral("dotdot");
    QTest::newRow("symbolic link to the archive") << QStringLiteral("link");
}

void TestLivpArchive::refusesToOverwriteTheArchive()
{
    QFETCH(QString, form);
    const QString path = writeArchive(baseArchive());
    const QByteArray before = fileBytes(path);
    const LivpArchive archive = readLivpArchive(path, CancelFlag(), nullptr);
    QVERIFY(archive.isValid());

    QString output = path;
    if (form == QLatin1String("dotdot")) {
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("sub"))));
        // The string differs from the archive's path but leads to the same file, so comparing the
        // two paths as text would not be enough.
        output = m_dir.filePath(QStringLiteral("sub/../") + QFileInfo(path).fileName());
    } else if (form == QLatin1String("link")) {
        output = newPath(QStringLiteral(".mov"));
        QVERIFY(QFile::link(path, output));
    }

    QString error;
    QVERIFY(!extractLivpEntry(path, archive, archive.movie, output, CancelFlag(), &error));
    QCOMPARE(error, QStringLiteral("The original LIVP cannot be overwritten"));
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(readLivpArchive(path, CancelFlag(), nullptr), archive);
}

// No state is shared between calls: many extractions of one archive at once all succeed, and a probe
// installed on this thread does not reach the workers.
void TestLivpArchive::concurrentExtractions()
{
    Archive spec = baseArchive();
    spec.entries[1].data = textBytes(1 << 20);
    const QString path = writeArchive(spec);
    const LivpArchive archive = readLivpArchive(path, CancelFlag(), nullptr);
    QVERIFY(archive.isValid());

    const CancelFlag shared = makeCancelFlag();
    // The probe would cancel the shared flag at any point it is called. If it reached a worker,
    // the flag checked after the joins would be set.
    ScopedProbe probe([shared](LivpProbePoint, qint64) { cancel(shared); });
    QStringList outputs;
    for (int i = 0; i < 8; ++i)
        outputs << newPath(QStringLiteral(".mov"));
    // Each thread writes its own element. A vector of bool would pack several results into one
    // byte and make those writes a data race.
    std::vector<char> results(size_t(outputs.size()), 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < outputs.size(); ++i) {
        // The index is copied because the loop changes it while the threads run. The rest is used
        // by reference and stays alive until the joins.
        threads.emplace_back([&, i] {
            results[size_t(i)] = extractLivpEntry(path, archive, archive.movie, outputs.at(i), shared, nullptr);
        });
    }
    // The joins come before the next check: a failed QVERIFY returns at once, and destroying a
    // thread that is still joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    QVERIFY(!isCancelled(shared));
    for (int i = 0; i < outputs.size(); ++i) {
        QVERIFY(results[size_t(i)]);
        QCOMPARE(fileBytes(outputs.at(i)), spec.entries.at(1).data);
    }
}

// The tests need no window system, so the main function creates an application object without a
// GUI.
QTEST_GUILESS_MAIN(TestLivpArchive)
#include "tst_livparchive.moc"
