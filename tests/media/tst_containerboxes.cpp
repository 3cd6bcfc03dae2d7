/*
 * Checks the readers that walk QuickTime and MP4 boxes: listing child boxes, validating the range
 * of a video, reading movie facts and finding a content identifier. Most tests are table driven: a
 * slot ending in _data builds rows of bytes with expected results, and QtTest runs the slot of the
 * same base name once for each row. The bytes come from small box builders, so each size and count
 * can sit exactly on a limit or one past it. A second group runs ffmpeg to make real files and
 * compares against those, which relies on initTestCase having filled the shared temporary
 * directory first. The last test damages and cuts a valid movie byte by byte.
 */
#include "media/containerboxes.h"

#include "support/boxwriter.h"
#include "support/ffmpegfixture.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace boxwriter;

// Lets the struct travel as a column of a data table. The declaration must come before the first
// addColumn or QFETCH that names the type, and outside the anonymous namespace.
Q_DECLARE_METATYPE(QuickTimeMovieInfo)

namespace {

// Lower case on purpose: the readers return upper case, so a reader that passed the bytes through
// unchanged would fail against kNormalized.
const QByteArray kIdentifier = "1f3c9e2a-7b4d-4c5e-9a8b-0c1d2e3f4a5b";
const QString kNormalized = QStringLiteral("1F3C9E2A-7B4D-4C5E-9A8B-0C1D2E3F4A5B");
const QByteArray kIdentifierKey = "com.apple.quicktime.content.identifier";
// Seconds from 1904-01-01, where QuickTime times start, to 1970-01-01: 66 years with 17 leap days
// are 24107 days, times 86400.
constexpr quint64 kQuickTimeEpochOffset = 2082844800ULL;
// The same instant is expected in realMovies, so the two must be changed together.
const QStringList kCreationTime{"-metadata", "creation_time=2021-03-04T05:06:07Z"};

// A photo-like prefix in front of an embedded movie.
QByteArray photoPrefix()
{
    // 4 + 990 + 2 = 996 bytes. The first literal has an explicit length, and the filler is 0x11 so
    // that a box walk started inside it reads a size of 0x11111111, far beyond any range used
    // here.
    return QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(990, '\x11') + QByteArray("\xff\xd9", 2);
}

// The index is the 1-based position of the matching entry in the "keys" box. Data type 1 marks the
// value as UTF-8; other types are built by hand in the rows that need them.
QByteArray identifierItems(quint32 index, const QByteArray &value)
{
    return container("ilst", {ilstItem(index, {dataBox(1, value)})});
}

QByteArray nestedInUdta(const QByteArray &inner, int levels)
{
    // With zero levels the input comes back unchanged; each level adds one box around the previous
    // result.
    QByteArray out = inner;
    for (int i = 0; i < levels; ++i)
        out = box("udta", out);
    return out;
}

// A "moov" of exactly `totalSize` bytes: a movie header padded with a "free" child.
QByteArray moovOfSize(int totalSize)
{
    // The 8 subtracted below is the header of "moov" itself. What remains is the whole size of the
    // "free" box including its own header, so totalSize must leave at least 8 bytes after the
    // movie header.
    const QByteArray header = mvhd(0, 0, 600, 1800);
    return box("moov", header + boxOfSize("free", totalSize - 8 - header.size()));
}

// Builds the expected result of a successful read. The defaults describe a movie with the one
// default MovieTrack; a size of (-1, -1) stands for a size that could not be read. Identifier,
// creation time and chapters keep the struct's defaults, and rows that expect them set them
// afterwards.
QuickTimeMovieInfo movieInfo(qint64 durationMs, QSize size = QSize(1920, 1080), int rotation = 0, int videoTracks = 1,
                             int audioTracks = 0)
{
    QuickTimeMovieInfo info;
    info.found = true;
    info.durationMs = durationMs;
    info.videoPixelSize = size;
    info.rotationDegrees = rotation;
    info.videoTrackCount = videoTracks;
    info.audioTrackCount = audioTracks;
    return info;
}

// Compares field by field so that a failure shows which value differs. A failing QCOMPARE returns
// from this helper only, not from the test that called it, so call it last or check for failure. A
// new field in the struct goes unnoticed until it is added here.
void compareInfo(const QuickTimeMovieInfo &actual, const QuickTimeMovieInfo &expected)
{
    QCOMPARE(actual.found, expected.found);
    QCOMPARE(actual.contentIdentifier, expected.contentIdentifier);
    QCOMPARE(actual.durationMs, expected.durationMs);
    QCOMPARE(actual.videoPixelSize, expected.videoPixelSize);
    QCOMPARE(actual.rotationDegrees, expected.rotationDegrees);
    QCOMPARE(actual.creationTime, expected.creationTime);
    QCOMPARE(actual.videoTrackCount, expected.videoTrackCount);
    QCOMPARE(actual.audioTrackCount, expected.audioTrackCount);
    QCOMPARE(actual.hasChapters, expected.hasChapters);
}

// Reads from an in-memory device that lives only for this call. A length of -1 means up to the end
// of the data, and the default flag is one that nobody cancels.
QuickTimeMovieInfo readInfo(const QByteArray &data, qint64 start = 0, qint64 length = -1, const CancelFlag &cancel = {})
{
    QBuffer device;
    device.setData(data);
    device.open(QIODevice::ReadOnly);
    return ::readQuickTimeMovieInfo(&device, cancel, start, length);
}

} // namespace

// QtTest finds tests through the private slots and pairs each _data slot with its test by name, so
// renaming one without the other silently separates a table from its test. The slots share their
// names with the functions under test, which is why calls inside them need the leading "::".
class TestContainerBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listChildBoxes_data();
    void listChildBoxes();
    void verifyVideoBoxRange_data();
    void verifyVideoBoxRange();
    void largeMoviesCostOnlyHeaderReads();
    void cancellationStopsDeviceWalks();
    void readQuickTimeMovieInfo_data();
    void readQuickTimeMovieInfo();
    void findQuickTimeContentIdentifier_data();
    void findQuickTimeContentIdentifier();
    void normalizedContentIdentifier_data();
    void normalizedContentIdentifier();
    void realMovies_data();
    void realMovies();
    void damagedMoviesAreReadSafely();

private:
    QTemporaryDir m_media; // real movies made by ffmpeg, when it is installed
    // Holds the message of the ffmpeg run in initTestCase. It is shown later by realMovies, which
    // keeps an ffmpeg problem from stopping the tests that need no real files.
    QString m_mediaError;
};

void TestContainerBoxes::initTestCase()
{
    // A failure in initTestCase makes QtTest skip the other test functions.
    QVERIFY(m_media.isValid());
    // Without ffmpeg the directory stays empty; realMovies then skips its rows, while the tests on
    // built bytes still run.
    if (ffmpegfixture::program().isEmpty())
        return;
    // One short clip with video, audio, a content identifier and a creation time; each real-movie row
    // copies it into the container it needs.
    ffmpegfixture::run(QStringList{"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-f", "lavfi", "-i",
                                   "sine=frequency=440:sample_rate=8000", "-t", "1", "-c:v", "mpeg4", "-c:a", "aac",
                                   "-movflags", "use_metadata_tags", "-metadata",
                                   "com.apple.quicktime.content.identifier=" + QString::fromLatin1(kIdentifier)}
                           + kCreationTime + QStringList{"base.mov"},
                       m_media.path(), &m_mediaError);
    // Second input for the chapter rows of realMovies. The time base is milliseconds, so the two
    // chapters split the one-second clip at 500. The file is flushed and closed when the object
    // leaves scope, before any row reads it.
    QFile chapterFile(m_media.filePath("chapters.txt"));
    QVERIFY(chapterFile.open(QIODevice::WriteOnly));
    chapterFile.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=One\n"
                      "[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\nEND=1000\ntitle=Two\n");
}

void TestContainerBoxes::listChildBoxes_data()
{
    // The range columns are offsets into the buffer. The rows may list fewer types or ranges than
    // the count says, since only the listed ones are compared.
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end"); // -1: the buffer's size
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    // Types and payload ranges (start, end) of the first entries.
    QTest::addColumn<QByteArrayList>("types");
    QTest::addColumn<QVector<int>>("ranges");

    // 8 + 3 bytes for "free" and a bare 8-byte header for "skip", 19 bytes together. The payloads
    // are therefore 8 to 11 and the empty range 19 to 19.
    const QByteArray two = box("free", "abc") + box("skip");
    QTest::newRow("empty range") << QByteArray() << 0 << -1 << true << 0 << QByteArrayList() << QVector<int>();
    QTest::newRow("two boxes tile exactly") << two << 0 << -1 << true << 2 << QByteArrayList{"free", "skip"}
                                            << QVector<int>{8, 11, 19, 19};
    // Offsets are reported relative to the buffer, not to the start of the range: the box starts
    // at 4, so its payload starts at 12 and not at 8.
    QTest::newRow("range inside a buffer") << "XXXX" + box("abcd", "12") + "YYYY" << 4 << 14 << true << 1
                                           << QByteArrayList{"abcd"} << QVector<int>{12, 14};
    // A failed listing still hands back the entries read before the fault. Callers therefore have
    // to look at the returned bool and not just at the entries.
    QTest::newRow("one byte short of tiling keeps earlier entries")
        << two + '\0' << 0 << -1 << false << 2 << QByteArrayList{"free", "skip"} << QVector<int>();
    // Seven is the longest tail that still cannot hold a box header.
    QTest::newRow("seven trailing bytes") << two + QByteArray(7, '\0') << 0 << -1 << false << 2 << QByteArrayList()
                                          << QVector<int>();
    // The header announces 20 bytes but the buffer ends after 15, so the box is not added to the
    // entries.
    QTest::newRow("box runs past the range") << box("free", QByteArray(12, 'x')).left(15) << 0 << -1 << false << 0
                                             << QByteArrayList() << QVector<int>();
    // A size counts its own 8-byte header, so 7 cannot be valid. Accepting smaller values such as
    // 0 advance would keep a walk from moving forward.
    QTest::newRow("size below the header") << be32(7) + "free" << 0 << -1 << false << 0 << QByteArrayList()
                                           << QVector<int>();
    // Size 0 means the box runs to the end. The "ftyp" box takes 24 bytes here, so the "mdat"
    // header fills 24 to 32 and its five payload bytes 32 to 37.
    QTest::newRow("size 0 covers the rest of the range")
        << ftyp() + openEndedBox("mdat", "12345") << 0 << -1 << true << 2 << QByteArrayList{"ftyp", "mdat"}
        << QVector<int>{8, 24, 32, 37};
    // 8 + 5 = 13 is the end passed in; the four bytes of "tail" must stay out of the payload.
    QTest::newRow("size 0 stops at the range end, not the buffer end")
        << openEndedBox("mdat", "12345") + "tail" << 0 << 13 << true << 1 << QByteArrayList{"mdat"}
        << QVector<int>{8, 13};
    // Size 1 means that a 64-bit size follows the type, which makes the header 16 bytes long. The
    // payload is then empty at 16, and the next box starts there.
    QTest::newRow("size 1 with large size 16 has no payload")
        << largeBox("free") + box("skip") << 0 << -1 << true << 2 << QByteArrayList{"free", "skip"}
        << QVector<int>{16, 16, 24, 24};
    QTest::newRow("size 1 with a payload") << largeBox("mdat", "abcd") << 0 << -1 << true << 1
                                           << QByteArrayList{"mdat"} << QVector<int>{16, 20};
    // Only 12 bytes are present, so the 64-bit size is cut in half and must not be read.
    QTest::newRow("size 1 with fewer than 16 bytes left") << be32(1) + "free" + "1234" << 0 << -1 << false << 0
                                                          << QByteArrayList() << QVector<int>();
    // The 64-bit form has a 16-byte header of its own, so its smallest valid size is 16 rather
    // than 8.
    QTest::newRow("size 1 with a large size below 16") << be32(1) + "free" + be64(15) << 0 << -1 << false << 0
                                                       << QByteArrayList() << QVector<int>();
    // The third argument adds to the announced size without adding bytes: the box claims 17 bytes
    // and has 16.
    QTest::newRow("size 1 announcing one byte more") << largeBox("mdat", "", 1) << 0 << -1 << false << 0
                                                     << QByteArrayList() << QVector<int>();
    // The announced size is 2^33 + 16. Narrowed to 32 bits it would become 16, exactly the length
    // of this buffer, and the box would wrongly list as valid.
    QTest::newRow("large size beyond 4 GiB") << largeBox("mdat", "", quint64(1) << 33) << 0 << -1 << false << 0
                                             << QByteArrayList() << QVector<int>();
    // Read as a signed 32-bit number this size would be -1, so the row also guards the unsigned
    // reading.
    QTest::newRow("largest 32-bit size") << be32(0xffffffffu) + "free" << 0 << -1 << false << 0 << QByteArrayList()
                                         << QVector<int>();
    QTest::newRow("negative start") << two << -1 << -1 << false << 0 << QByteArrayList() << QVector<int>();
    QTest::newRow("end past the buffer") << two << 0 << int(two.size() + 1) << false << 0 << QByteArrayList()
                                         << QVector<int>();
    // 4096 boxes is the largest number one listing accepts.
    QTest::newRow("4096 boxes") << repeatedBoxes("free", 4096) << 0 << -1 << true << 4096 << QByteArrayList{"free"}
                                << QVector<int>{8, 8};
    // One box more makes the listing fail, but the first 4096 entries remain.
    QTest::newRow("4097 boxes") << repeatedBoxes("free", 4097) << 0 << -1 << false << 4096 << QByteArrayList()
                                << QVector<int>();
}

void TestContainerBoxes::listChildBoxes()
{
    QFETCH(QByteArray, buffer);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, ok);
    QFETCH(int, count);
    QFETCH(QByteArrayList, types);
    QFETCH(QVector<int>, ranges);

    QVector<BoxEntry> entries;
    // An end of -1 in the table is replaced by the buffer's size. It never reaches the function,
    // so the rows do not test a negative end.
    QCOMPARE(::listChildBoxes(buffer, start, end < 0 ? buffer.size() : end, entries), ok);
    // Checked before the loops below, since a failure here returns and keeps them from indexing
    // entries that do not exist.
    QCOMPARE(entries.size(), count);
    for (int i = 0; i < types.size(); ++i)
        QCOMPARE(entries.at(i).type, types.at(i));
    // The ranges are stored flat as pairs: entry i has its start at 2 * i and its end right after
    // it.
    for (int i = 0; i < ranges.size() / 2; ++i) {
        QCOMPARE(entries.at(i).payloadStart, ranges.at(2 * i));
        QCOMPARE(entries.at(i).payloadEnd, ranges.at(2 * i + 1));
    }
}

void TestContainerBoxes::verifyVideoBoxRange_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("start");
    // A row with -1 here gets its length worked out by the test from start, so embedded movies
    // need no length of their own.
    QTest::addColumn<qint64>("length");       // -1: to the end of the data
    QTest::addColumn<qint64>("expectedSize"); // -1: the data's size
    QTest::addColumn<bool>("requireFtyp");
    QTest::addColumn<bool>("expected");

    const QByteArray movie = minimalMovie();
    // Reused in most rows below, so that they differ only in which boxes surround it and in what
    // order.
    const QByteArray moovBox = moov(600, 1800, {MovieTrack()});
    const QByteArray mdat = box("mdat", QByteArray(32, 'm'));
    // 8 + 4 + 3 = 15 bytes, one fewer than a header with a brand and a minor version needs.
    const QByteArray shortFtyp = box("ftyp", "isom" + QByteArray(3, '\0'));
    const qint64 all = -1;

    QTest::newRow("ftyp moov mdat") << movie << 0LL << all << all << true << true;
    QTest::newRow("moov after mdat") << ftyp() + mdat + moovBox << 0LL << all << all << true << true;
    QTest::newRow("last mdat of size 0 after moov")
        << ftyp() + moovBox + openEndedBox("mdat", QByteArray(100, 'm')) << 0LL << all << all << true << true;
    // The open-ended "mdat" claims the rest of the range, so the "moov" bytes count as its payload
    // and no movie box is found.
    QTest::newRow("mdat of size 0 swallows a later moov")
        << ftyp() + openEndedBox("mdat", QByteArray(10, 'm')) + moovBox << 0LL << all << all << true << false;
    QTest::newRow("64-bit mdat size") << ftyp() + moovBox + largeBox("mdat", QByteArray(40, 'm')) << 0LL << all
                                      << all << true << true;
    QTest::newRow("moov without mdat") << ftyp() + moovBox << 0LL << all << all << true << false;
    QTest::newRow("mdat without moov") << ftyp() + mdat << 0LL << all << all << true << false;
    // The boxes have to fill the range exactly; a single leftover byte is enough to refuse it.
    QTest::newRow("boxes end one byte before the range end") << movie + '\0' << 0LL << all << all << true << false;
    // The data are intact, but the last box ends one byte outside the range that was asked for.
    QTest::newRow("range ends one byte inside the last box")
        << movie << 0LL << qint64(movie.size() - 1) << all << true << false;
    QTest::newRow("leading moov with ftyp required") << moovBox + mdat << 0LL << all << all << true << false;
    QTest::newRow("leading moov without ftyp required") << moovBox + mdat << 0LL << all << all << false << true;
    QTest::newRow("other first box without ftyp required") << box("free", "x") + mdat + moovBox << 0LL << all << all
                                                           << false << true;
    // When "ftyp" is required it has to be the first box; a later one does not count.
    QTest::newRow("ftyp second with ftyp required") << box("free") + movie << 0LL << all << all << true << false;
    QTest::newRow("ftyp of 15 bytes, required") << shortFtyp + moovBox + mdat << 0LL << all << all << true << false;
    // Dropping the requirement allows "ftyp" to be absent, yet one that is present and too short
    // is still refused.
    QTest::newRow("ftyp of 15 bytes, not required") << shortFtyp + moovBox + mdat << 0LL << all << all << false
                                                    << false;
    QTest::newRow("ftyp of 16 bytes") << box("ftyp", "isom" + be32(0)) + moovBox + mdat << 0LL << all << all << true
                                      << true;
    // The expected size describes the whole device and must match exactly, even though the range
    // itself is valid. The next row covers the other direction.
    QTest::newRow("device one byte larger than expected")
        << movie << 0LL << all << qint64(movie.size() - 1) << true << false;
    QTest::newRow("device one byte smaller than expected")
        << movie << 0LL << all << qint64(movie.size() + 1) << true << false;
    const QByteArray prefix = photoPrefix();
    QTest::newRow("embedded after a photo") << prefix + movie << qint64(prefix.size()) << all << all << true << true;
    // The size field then begins with the last photo byte, 0xd9, followed by three bytes of the
    // real size. That reads as more than 3 GB and runs past the range.
    QTest::newRow("embedded range starting one byte early")
        << prefix + movie << qint64(prefix.size() - 1) << all << all << true << false;
    // The range ends with the movie, so the trailer is not examined, while the expected size still
    // covers prefix, movie and trailer.
    QTest::newRow("embedded range followed by more data")
        << prefix + movie + "trailer" << qint64(prefix.size()) << qint64(movie.size()) << all << true << true;
    // This row and the next three do not require "ftyp", so that a refusal comes from the range
    // and not from the first box.
    QTest::newRow("zero length") << movie << 0LL << 0LL << all << false << false;
    QTest::newRow("negative start") << movie << -1LL << 8LL << all << false << false;
    QTest::newRow("start at the device size") << movie << qint64(movie.size()) << 1LL << all << false << false;
    // Starting at 1 with the full length ends at size + 1, one byte past the device.
    QTest::newRow("length past the device end") << movie << 1LL << qint64(movie.size()) << all << false << false;
    QTest::newRow("box size below its header") << ftyp() + moovBox + be32(4) + "mdat" << 0LL << all << all << true
                                               << false;
    QTest::newRow("large size cut short") << ftyp() + moovBox + mdat + be32(1) + "free" + "1234" << 0LL << all << all
                                          << true << false;
    // The movie has three top-level boxes of its own, so 4093 more reach the limit of 4096 and the
    // next row passes it by one.
    QTest::newRow("4096 top-level boxes") << movie + repeatedBoxes("free", 4093) << 0LL << all << all << true << true;
    QTest::newRow("4097 top-level boxes") << movie + repeatedBoxes("free", 4094) << 0LL << all << all << true << false;
}

void TestContainerBoxes::verifyVideoBoxRange()
{
    QFETCH(QByteArray, data);
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(qint64, expectedSize);
    QFETCH(bool, requireFtyp);
    QFETCH(bool, expected);

    QBuffer device;
    device.setData(data);
    QVERIFY(device.open(QIODevice::ReadOnly));
    // The length falls back to what lies after start, the expected size to the whole data. The
    // flag is live but never cancelled.
    QCOMPARE(::verifyVideoBoxRange(&device, start, length < 0 ? data.size() - start : length,
                                   expectedSize < 0 ? data.size() : expectedSize, requireFtyp, makeCancelFlag()),
             expected);
}

void TestContainerBoxes::largeMoviesCostOnlyHeaderReads()
{
    // An 8 GiB media box on a device that holds only the headers: the walk must cope with 64-bit sizes
    // and must never read payloads.
    const QByteArray head = ftyp();
    // The movie box is placed after the media box, so a reader has to skip the full 8 GiB to reach
    // it.
    const QByteArray moovBox = moov(600, 1800, {MovieTrack()}, {contentIdentifierMeta(kIdentifier)});
    const quint64 mdatSize = quint64(8) << 30;
    // The builder adds the 16-byte header itself, so the header is taken off here to make the
    // announced size exactly 8 GiB.
    const QByteArray mdatHeader = largeBox("mdat", {}, mdatSize - 16);
    const qint64 total = head.size() + qint64(mdatSize) + moovBox.size();

    // The device claims the full size but is given just three pieces, and it counts the bytes it
    // serves. That count is what the limits below are checked against.
    SparseDevice device(total);
    device.place(0, head);
    device.place(head.size(), mdatHeader);
    device.place(head.size() + qint64(mdatSize), moovBox);
    QVERIFY(device.open(QIODevice::ReadOnly));

    QVERIFY(::verifyVideoBoxRange(&device, 0, total, total, true, {}));
    // One header each: 8 bytes for "ftyp", 16 for the 64-bit "mdat" and 8 for "moov", 32 in total.
    // Reading a payload during validation would break this bound.
    QVERIFY(device.bytesServed() <= 8 + 16 + 8);

    // The counter keeps running across calls, so the cost of the second walk is the difference.
    const qint64 before = device.bytesServed();
    const QuickTimeMovieInfo info = ::readQuickTimeMovieInfo(&device, {}, 0, -1);
    QVERIFY(info.found);
    // 1800 units at 600 per second are 3 seconds.
    QCOMPARE(info.durationMs, qint64(3000));
    QCOMPARE(info.contentIdentifier, kNormalized);
    // Here the movie box is read as a whole, header included, but the other two boxes still cost
    // only their headers.
    QVERIFY(device.bytesServed() - before <= 8 + 16 + moovBox.size());
}

void TestContainerBoxes::cancellationStopsDeviceWalks()
{
    const QByteArray movie = minimalMovie();
    QBuffer device;
    device.setData(movie);
    QVERIFY(device.open(QIODevice::ReadOnly));

    // The same calls succeed first, so the failures after cancelling can come only from the flag.
    // The device is not rewound in between, which means each walk has to seek to its own start.
    const CancelFlag flag = makeCancelFlag();
    QVERIFY(::verifyVideoBoxRange(&device, 0, movie.size(), movie.size(), true, flag));
    QVERIFY(::readQuickTimeMovieInfo(&device, flag, 0, -1).found);
    cancel(flag);
    QVERIFY(!::verifyVideoBoxRange(&device, 0, movie.size(), movie.size(), true, flag));
    QVERIFY(!::readQuickTimeMovieInfo(&device, flag, 0, -1).found);
}

void TestContainerBoxes::readQuickTimeMovieInfo_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QuickTimeMovieInfo>("expected");

    // A failed read must equal a default-constructed result in each compared field, so no partly
    // filled values may leak out.
    const QuickTimeMovieInfo none;
    const QByteArray mdat = box("mdat", QByteArray(16, 'm'));
    // Puts a movie box among the other boxes of a minimal movie, so rows need to spell out just
    // the part they vary.
    const auto plain = [](const QByteArray &moovBox) { return minimalMovie(moovBox); };
    const auto withHeader = [&](const QByteArray &header) { return plain(box("moov", header)); };
    // Each movie built here starts with a valid 3-second header, which is why the track, chapter
    // and identifier rows expect 3000 ms.
    const auto withChildren = [&](std::initializer_list<QByteArray> children) {
        return plain(box("moov", mvhd(0, 0, 600, 1800) + join(children)));
    };
    const auto videoTrack = [](quint32 w, quint32 h, int rotation = 0, quint8 version = 0) {
        return trak(tkhd(version, w, h, rotationMatrix(rotation)), "vide");
    };
    // UTC is given explicitly, otherwise the expected times would depend on the machine's time
    // zone.
    const auto at = [](quint64 secondsSinceUnixEpoch) {
        return QDateTime::fromSecsSinceEpoch(qint64(secondsSinceUnixEpoch), Qt::UTC);
    };

    QTest::newRow("one video track") << plain(moov(600, 1800, {MovieTrack()})) << 0LL << -1LL << movieInfo(3000);

    // Movie header.
    QuickTimeMovieInfo noDuration = movieInfo(-1, QSize(-1, -1), 0, 0);
    // A time scale of 0 would mean dividing by zero. The duration becomes -1, while the movie
    // still counts as found.
    QTest::newRow("time scale 0") << withHeader(mvhd(0, 0, 0, 1800)) << 0LL << -1LL << noDuration;
    // 5000000000 does not fit in 32 bits, so this fails if the duration is narrowed anywhere on
    // its way to milliseconds.
    QTest::newRow("mvhd version 1") << withHeader(mvhd(1, 0, 1000, 5000000000ULL)) << 0LL << -1LL
                                    << movieInfo(5000000000LL, QSize(-1, -1), 0, 0);
    // At 1000 units per second the stored 2^50 would be 2^50 ms; the reader caps the result at
    // 2^40 instead of refusing the movie.
    QTest::newRow("duration clamped to 2^40")
        << withHeader(mvhd(1, 0, 1000, quint64(1) << 50)) << 0LL << -1LL << movieInfo(1LL << 40, QSize(-1, -1), 0, 0);
    // The payload is 4 + 8 + 8 + 4 + 4 = 28 bytes, because the duration is written with 32 bits
    // where version 1 has 64.
    QTest::newRow("mvhd version 1 shorter than 32 bytes")
        << withHeader(fullBox("mvhd", 1, 0, be64(0) + be64(0) + be32(600) + be32(1800))) << 0LL << -1LL << noDuration;
    // The payload is 4 + 4 + 4 + 4 = 16 bytes; the duration that would complete it to 20 is
    // absent.
    QTest::newRow("mvhd shorter than 20 bytes") << withHeader(fullBox("mvhd", 0, 0, be32(0) + be32(0) + be32(600)))
                                                << 0LL << -1LL << noDuration;
    // One stored value with the time it should give; an invalid QDateTime means the reader is
    // expected to report no creation time.
    struct CreationRow {
        const char *name;
        quint64 stored;
        QDateTime expected;
    };
    // The accepted range runs from 1 to 2^34 - 1 seconds after the Unix epoch. 17179869183 is the
    // last accepted value and 17179869184 the first refused one. The 2021 value is the instant
    // that kCreationTime names.
    const CreationRow creationRows[] = {
        {"creation time 0 is invalid", 0, QDateTime()},
        {"creation time at the Unix epoch is invalid", kQuickTimeEpochOffset, QDateTime()},
        {"creation time one second after the Unix epoch", kQuickTimeEpochOffset + 1, at(1)},
        {"creation time in 2021", kQuickTimeEpochOffset + 1614834367, at(1614834367)},
        {"latest creation time", kQuickTimeEpochOffset + 17179869183ULL, at(17179869183ULL)},
        {"creation time past the limit", kQuickTimeEpochOffset + 17179869184ULL, QDateTime()},
    };
    for (const CreationRow &row : creationRows) {
        QuickTimeMovieInfo expected = movieInfo(3000, QSize(-1, -1), 0, 0);
        expected.creationTime = row.expected;
        // The version 1 header is needed because the largest values here do not fit into 32 bits.
        QTest::newRow(row.name) << withHeader(mvhd(1, row.stored, 600, 1800)) << 0LL << -1LL << expected;
    }

    // Tracks.
    for (int rotation : {90, 180, 270}) {
        QTest::addRow("rotation %d", rotation) << withChildren({videoTrack(1920, 1080, rotation)}) << 0LL << -1LL
                                               << movieInfo(3000, QSize(1920, 1080), rotation);
    }
    // The matrix turns by a quarter but with factors of 0.5 (0x8000 in 16.16 fixed point) instead
    // of 1. It is not an exact quarter turn, so the rotation stays 0 and the size is still read.
    QTest::newRow("scaling matrix is no rotation")
        << withChildren({trak(tkhd(0, 640, 480, {0, 0x8000, 0, -0x8000, 0, 0, 0, 0, 0x40000000}), "vide")}) << 0LL
        << -1LL << movieInfo(3000, QSize(640, 480));
    // The size is reported as stored, before rotation: a 90 degree turn leaves 1280 by 720
    // unswapped.
    QTest::newRow("tkhd version 1") << withChildren({videoTrack(1280, 720, 90, 1)}) << 0LL << -1LL
                                    << movieInfo(3000, QSize(1280, 720), 90);
    // The payload is 4 + 76 = 80 bytes. The track still counts as video because its handler is
    // readable; only its size stays unknown.
    QTest::newRow("tkhd shorter than 84 bytes")
        << withChildren({trak(fullBox("tkhd", 0, 0, QByteArray(76, '\0')), "vide")}) << 0LL << -1LL
        << movieInfo(3000, QSize(-1, -1));
    // Size and rotation come from the first video track, but the count covers both.
    QTest::newRow("two video tracks: the first one counts")
        << withChildren({videoTrack(1920, 1080, 90), videoTrack(640, 480, 0)}) << 0LL << -1LL
        << movieInfo(3000, QSize(1920, 1080), 90, 2);
    // The audio track comes first with a size of 0 by 0, which must not be taken for the video's
    // size.
    QTest::newRow("audio before video") << withChildren({trak(tkhd(0, 0, 0), "soun"), videoTrack(720, 1280, 270)})
                                        << 0LL << -1LL << movieInfo(3000, QSize(720, 1280), 270, 1, 1);
    // Without a handler the track's kind is unknown, so its 320 by 240 must not become the movie's
    // size either.
    QTest::newRow("track without handler is not counted")
        << withChildren({box("trak", tkhd(0, 320, 240)), videoTrack(640, 480)}) << 0LL << -1LL
        << movieInfo(3000, QSize(640, 480));
    // The handler is valid, but three stray bytes after the last child make the track's listing
    // fail. The reader drops the whole track and goes on with the next one.
    QTest::newRow("track that does not list is not counted")
        << withChildren({box("trak", tkhd(0, 320, 240) + container("mdia", {hdlr("vide")}) + "xyz"),
                         videoTrack(640, 480)})
        << 0LL << -1LL << movieInfo(3000, QSize(640, 480));
    // 4 + 4 + 3 = 11 bytes, so the last letter of the handler type is absent and the track is not
    // counted.
    QTest::newRow("handler payload shorter than 12 bytes")
        << withChildren({box("trak", tkhd(0, 320, 240) + container("mdia", {box("hdlr", be32(0) + be32(0) + "vid")}))})
        << 0LL << -1LL << movieInfo(3000, QSize(-1, -1), 0, 0);

    // Chapters.
    QuickTimeMovieInfo chapters = movieInfo(3000);
    chapters.hasChapters = true;
    // The text track holding the chapters adds to neither the video nor the audio count.
    QTest::newRow("chapter reference in tref")
        << withChildren({trak(tkhd(0, 1920, 1080), "vide", {tref("chap", {2})}), trak(tkhd(0, 0, 0, rotationMatrix(0), 2), "text")})
        << 0LL << -1LL << chapters;
    QTest::newRow("chpl in udta") << withChildren({videoTrack(1920, 1080), container("udta", {chpl({{0, "One"}})})})
                                  << 0LL << -1LL << chapters;
    // A track reference alone is not enough; its type has to be "chap".
    QTest::newRow("other track reference") << withChildren({trak(tkhd(0, 1920, 1080), "vide", {tref("hint", {2})})})
                                           << 0LL << -1LL << movieInfo(3000);
    QTest::newRow("udta without chpl") << withChildren({videoTrack(1920, 1080), container("udta", {box("free")})})
                                       << 0LL << -1LL << movieInfo(3000);

    // Identifier.
    QuickTimeMovieInfo identified = movieInfo(3000);
    identified.contentIdentifier = kNormalized;
    QTest::newRow("identifier in moov meta")
        << withChildren({videoTrack(1920, 1080), contentIdentifierMeta(kIdentifier, false)}) << 0LL << -1LL
        << identified;
    QTest::newRow("identifier in udta meta")
        << withChildren({videoTrack(1920, 1080), container("udta", {contentIdentifierMeta(kIdentifier)})}) << 0LL
        << -1LL << identified;

    // Top-level walk.
    const QByteArray moovBox = moov(600, 1800, {MovieTrack()});
    // Good boxes without a movie box give the default result, the same as damaged data would.
    QTest::newRow("no moov") << ftyp() + mdat << 0LL << -1LL << none;
    QTest::newRow("moov after mdat") << ftyp() + mdat + moovBox << 0LL << -1LL << movieInfo(3000);
    QTest::newRow("moov without mdat or ftyp") << moovBox << 0LL << -1LL << movieInfo(3000);
    // The first box has no tracks and lasts 600 / 600 = 1 second, so a result of 3000 ms would
    // show that the later one was used.
    QTest::newRow("the first moov wins") << ftyp() + moov(600, 600, {}) + moovBox << 0LL << -1LL
                                         << movieInfo(1000, QSize(-1, -1), 0, 0);
    // The movie header itself is intact, but a payload that does not list cleanly fails the whole
    // read.
    QTest::newRow("moov payload that does not tile") << plain(box("moov", mvhd(0, 0, 600, 1800) + "xyz")) << 0LL
                                                     << -1LL << none;
    // A size of 4 is below the 8-byte header, so the walk cannot tell where the next box starts
    // and gives up.
    QTest::newRow("malformed box before moov") << ftyp() + be32(4) + "junk" + moovBox << 0LL << -1LL << none;
    // The walk stops at the first movie box, so damage behind it has no effect.
    // verifyVideoBoxRange is stricter and refuses such a tail.
    QTest::newRow("malformed box after moov") << ftyp() + moovBox + be32(4) + "junk" << 0LL << -1LL << movieInfo(3000);
    // "ftyp" and 4094 fillers make 4095 boxes, which puts the movie box at the last position the
    // walk accepts.
    QTest::newRow("moov as the 4096th box") << ftyp() + repeatedBoxes("free", 4094) + moovBox << 0LL << -1LL
                                            << movieInfo(3000);
    QTest::newRow("moov as the 4097th box") << ftyp() + repeatedBoxes("free", 4095) + moovBox << 0LL << -1LL << none;
    // The limit of 16777216 bytes applies to the whole box with its header, not just to the
    // payload.
    QTest::newRow("moov of exactly 16 MiB") << ftyp() + moovOfSize(16 * 1024 * 1024) << 0LL << -1LL
                                            << movieInfo(3000, QSize(-1, -1), 0, 0);
    QTest::newRow("moov one byte over 16 MiB") << ftyp() + moovOfSize(16 * 1024 * 1024 + 1) << 0LL << -1LL << none;

    // Ranges.
    const QByteArray prefix = photoPrefix();
    const QByteArray movie = minimalMovie(moovBox);
    QTest::newRow("range after a photo, to the end") << prefix + movie << qint64(prefix.size()) << -1LL
                                                     << movieInfo(3000);
    QTest::newRow("range after a photo, exact length")
        << prefix + movie << qint64(prefix.size()) << qint64(movie.size()) << movieInfo(3000);
    // Offset 10 lies in the filler, where the size reads as 0x11111111 and exceeds the range.
    QTest::newRow("range starting inside the photo") << prefix + movie << 10LL << -1LL << none;
    QTest::newRow("range ending before moov") << ftyp() + mdat + moovBox << 0LL << qint64(ftyp().size() + mdat.size())
                                              << none;
    // The last byte of the movie box falls outside the range, so the box is refused although the
    // device holds it whole.
    QTest::newRow("range cutting moov") << ftyp() + moovBox << 0LL << qint64(ftyp().size() + moovBox.size() - 1)
                                        << none;
    // A length that is too long is refused and not shortened to fit; only -1 asks for the rest of
    // the device.
    QTest::newRow("range past the device end") << movie << 0LL << qint64(movie.size() + 1) << none;
    QTest::newRow("negative start") << movie << -1LL << -1LL << none;
    QTest::newRow("start past the device end") << movie << qint64(movie.size() + 1) << -1LL << none;
}

void TestContainerBoxes::readQuickTimeMovieInfo()
{
    QFETCH(QByteArray, data);
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(QuickTimeMovieInfo, expected);
    // The live flag differs from the default one used by readInfo's other caller, so both kinds of
    // flag get exercised.
    compareInfo(readInfo(data, start, length, makeCancelFlag()), expected);
}

void TestContainerBoxes::findQuickTimeContentIdentifier_data()
{
    QTest::addColumn<QByteArray>("moovPayload");
    // The nesting level the search is told it starts at. It lets rows reach the limit without
    // building nested boxes.
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("expected");

    const QString none;
    const Key idKey{"mdta", kIdentifierKey};
    // A second valid identifier, used where the result has to show which of two values was picked.
    const QByteArray otherUuid = "00112233-4455-6677-8899-aabbccddeeff";
    const QString otherNormalized = QStringLiteral("00112233-4455-6677-8899-AABBCCDDEEFF");
    const QByteArray handler = hdlr("mdta", {});

    QTest::newRow("meta with a version word") << contentIdentifierMeta(kIdentifier, true) << 0 << kNormalized;
    QTest::newRow("meta without a version word") << contentIdentifierMeta(kIdentifier, false) << 0 << kNormalized;
    QTest::newRow("meta in udta") << box("udta", contentIdentifierMeta(kIdentifier)) << 0 << kNormalized;
    QTest::newRow("meta in a nested moov") << box("moov", contentIdentifierMeta(kIdentifier)) << 0 << kNormalized;
    // Starting at depth 0, the fourth "udta" puts the search at depth 4, the deepest level it
    // still reads. The following three rows check the same limit from one level further and by the
    // depth argument.
    QTest::newRow("meta four udta levels down") << nestedInUdta(contentIdentifierMeta(kIdentifier), 4) << 0
                                                << kNormalized;
    QTest::newRow("meta five udta levels down") << nestedInUdta(contentIdentifierMeta(kIdentifier), 5) << 0 << none;
    QTest::newRow("called at depth 4") << contentIdentifierMeta(kIdentifier) << 4 << kNormalized;
    QTest::newRow("called at depth 5") << contentIdentifierMeta(kIdentifier) << 5 << none;
    // The search descends into "udta" and nested "moov" boxes, but metadata belonging to a single
    // track is not the movie's.
    QTest::newRow("meta inside trak is not searched")
        << box("trak", contentIdentifierMeta(kIdentifier)) << 0 << none;
    // A good "meta" comes first, yet the stray bytes after it make the whole payload unusable.
    QTest::newRow("payload that does not tile") << contentIdentifierMeta(kIdentifier) + "xyz" << 0 << none;

    // Keys.
    QTest::newRow("key count 0") << meta({handler, keys({idKey}, 0), identifierItems(1, kIdentifier)}) << 0 << none;
    // The count alone decides: the table has one good entry, but 1025 is over the limit of 1024.
    QTest::newRow("key count 1025") << meta({handler, keys({idKey}, 1025), identifierItems(1, kIdentifier)}) << 0
                                    << none;
    // 1023 other keys followed by the wanted one put it at index 1024, the last position allowed.
    QVector<Key> manyKeys(1023, Key{"mdta", "com.example.key"});
    manyKeys.append(idKey);
    QTest::newRow("identifier as key 1024") << meta({handler, keys(manyKeys), identifierItems(1024, kIdentifier)})
                                            << 0 << kNormalized;
    // The count promises three entries and one is there; the entries read before the data ran out
    // are still used.
    QTest::newRow("count larger than the entries") << meta({handler, keys({idKey}, 3), identifierItems(1, kIdentifier)})
                                                   << 0 << kNormalized;
    QTest::newRow("key in another namespace")
        << meta({handler, keys({{"udta", kIdentifierKey}}), identifierItems(1, kIdentifier)}) << 0 << none;
    QTest::newRow("key name with a suffix")
        << meta({handler, keys({{"mdta", kIdentifierKey + "x"}}), identifierItems(1, kIdentifier)}) << 0 << none;
    // An entry starts with its size and namespace, 8 bytes together, so a size of 4 cannot be
    // valid.
    QTest::newRow("key entry size below 8")
        << meta({handler, fullBox("keys", 0, 0, be32(1) + be32(4) + "mdta"), identifierItems(1, kIdentifier)}) << 0
        << none;
    // Items point to keys by 1-based index, so item 2 belongs to the second key and "Apple" must
    // not be taken.
    QTest::newRow("identifier as the second key")
        << meta({handler, keys({{"mdta", "com.apple.quicktime.make"}, idKey}),
                 container("ilst", {ilstItem(1, {dataBox(1, "Apple")}), ilstItem(2, {dataBox(1, kIdentifier)})})})
        << 0 << kNormalized;
    // Keys 1 and 3 both match. The item for key 3 is the one used, so otherUuid must not appear.
    QTest::newRow("the last matching key wins")
        << meta({handler, keys({idKey, {"mdta", "com.apple.quicktime.make"}, idKey}),
                 container("ilst", {ilstItem(1, {dataBox(1, otherUuid)}), ilstItem(3, {dataBox(1, kIdentifier)})})})
        << 0 << kNormalized;
    // The only item refers to key 2, while the table has just key 1.
    QTest::newRow("no item for the key") << meta({handler, keys({idKey}), identifierItems(2, kIdentifier)}) << 0
                                         << none;
    QTest::newRow("no ilst") << meta({handler, keys({idKey})}) << 0 << none;
    // The two boxes may come in either order, so the reader has to collect both before it matches
    // them. These rows also leave out the handler box, which is not required.
    QTest::newRow("ilst before keys") << meta({identifierItems(1, kIdentifier), keys({idKey})}) << 0 << kNormalized;
    QTest::newRow("the last ilst wins")
        << meta({keys({idKey}), identifierItems(1, otherUuid), identifierItems(1, kIdentifier)}) << 0 << kNormalized;

    // Values.
    QTest::newRow("value of 64 bytes") << meta({keys({idKey}), identifierItems(1, kIdentifier + QByteArray(28, '\0'))})
                                       << 0 << kNormalized;
    // 36 identifier characters and 29 NUL bytes make 65. The row before has 28 and lands on 64,
    // the longest value that is read, so length is checked before the padding is cut off.
    QTest::newRow("value of 65 bytes is not read")
        << meta({keys({idKey}), identifierItems(1, kIdentifier + QByteArray(29, '\0'))}) << 0 << none;
    // The bytes are identical in both values, so it is the data type and not the content that
    // decides which one is skipped.
    QTest::newRow("UTF-16 value skipped for a later UTF-8 one")
        << meta({keys({idKey}),
                 container("ilst", {ilstItem(1, {dataBox(2, kIdentifier), dataBox(1, kIdentifier)})})})
        << 0 << kNormalized;
    QTest::newRow("only a UTF-16 value")
        << meta({keys({idKey}), container("ilst", {ilstItem(1, {dataBox(2, kIdentifier)})})}) << 0 << none;
    // A value is preceded by 8 bytes, its type and its locale, and here only the 4 bytes of the
    // type exist.
    QTest::newRow("data payload shorter than 8 bytes")
        << meta({keys({idKey}), container("ilst", {ilstItem(1, {box("data", be32(1))})})}) << 0 << none;
    // An item that offers no value is passed over, and a later item for the same key is tried.
    QTest::newRow("item without data lets the search go on")
        << meta({keys({idKey}), container("ilst", {ilstItem(1, {box("free")}), ilstItem(1, {dataBox(1, kIdentifier)})})})
        << 0 << kNormalized;
    // Unlike an item without data, a value that is present but no valid identifier ends the search
    // in this "meta".
    QTest::newRow("an unusable value ends the search")
        << meta({keys({idKey}),
                 container("ilst", {ilstItem(1, {dataBox(1, "not a uuid")}), ilstItem(1, {dataBox(1, kIdentifier)})})})
        << 0 << none;
    // The previous rule ends with its "meta": the search still continues in the boxes that follow.
    QTest::newRow("an unusable value in udta lets the search go on")
        << box("udta", meta({keys({idKey}), identifierItems(1, "not a uuid")})) + contentIdentifierMeta(otherUuid) << 0
        << otherNormalized;
    QTest::newRow("unlistable meta, then a good one")
        << box("meta", "xyz") + contentIdentifierMeta(kIdentifier) << 0 << kNormalized;
}

void TestContainerBoxes::findQuickTimeContentIdentifier()
{
    QFETCH(QByteArray, moovPayload);
    QFETCH(int, depth);
    QFETCH(QString, expected);
    // The arguments after the buffer are start and end offsets, not start and length.
    QCOMPARE(::findQuickTimeContentIdentifier(moovPayload, 0, moovPayload.size(), depth), expected);

    // The same search over a payload that sits inside a larger buffer.
    const QByteArray framed = "prefix" + moovPayload + "suffix";
    // 6 is the length of "prefix". This catches offsets taken from the start of the buffer instead
    // of the range, and reads that run on into "suffix".
    QCOMPARE(::findQuickTimeContentIdentifier(framed, 6, 6 + moovPayload.size(), depth), expected);
}

void TestContainerBoxes::normalizedContentIdentifier_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("expected");

    // A null string is expected for input that gives no identifier; QCOMPARE treats null and empty
    // strings as equal.
    const QString none;
    QTest::newRow("null") << QByteArray() << none;
    QTest::newRow("empty") << QByteArray("") << none;
    QTest::newRow("upper case") << kNormalized.toLatin1() << kNormalized;
    QTest::newRow("lower case in braces") << "{" + kIdentifier + "}" << kNormalized;
    QTest::newRow("surrounding white space") << " \t" + kIdentifier + "\r\n" << kNormalized;
    QTest::newRow("NUL padding") << kIdentifier + QByteArray(4, '\0') << kNormalized;
    // The NUL is added as a QByteArray of length 1, since a "\0" literal would be appended as an
    // empty string. The value ends at the first NUL.
    QTest::newRow("text after a NUL is ignored") << kIdentifier + QByteArray(1, '\0') + "junk" << kNormalized;
    // Cutting at the first NUL leaves nothing, so the valid text behind it is not found.
    QTest::newRow("leading NUL") << QByteArray(1, '\0') + kIdentifier << none;
    // Well formed, but the nil UUID identifies nothing and is treated like an absent value.
    QTest::newRow("nil UUID") << QByteArray("00000000-0000-0000-0000-000000000000") << none;
    QTest::newRow("nil UUID in braces") << QByteArray("{00000000-0000-0000-0000-000000000000}") << none;
    QTest::newRow("not a UUID") << QByteArray("hello") << none;
    QTest::newRow("hex digits without hyphens") << QByteArray("1f3c9e2a7b4d4c5e9a8b0c1d2e3f4a5b") << none;
    // The digits and the number of hyphens are right; the groups have 7 and 5 digits where 8 and 4
    // are expected.
    QTest::newRow("misplaced hyphen") << QByteArray("1f3c9e2-a7b4d-4c5e-9a8b-0c1d2e3f4a5b") << none;
    QTest::newRow("non-hex digit") << QByteArray("1f3c9e2a-7b4d-4c5e-9a8b-0c1d2e3f4a5g") << none;
    QTest::newRow("trailing text") << kIdentifier + "x" << none;
    QTest::newRow("opening brace only") << "{" + kIdentifier << none;
    // The two last bytes keep the length at 36 but are not hex digits, so a check of length and
    // hyphens alone would let this through.
    QTest::newRow("Latin-1 letters") << QByteArray("1f3c9e2a-7b4d-4c5e-9a8b-0c1d2e3f4a\xe9\xe9") << none;
}

void TestContainerBoxes::normalizedContentIdentifier()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, expected);
    QCOMPARE(::normalizedContentIdentifier(raw), expected);
}

void TestContainerBoxes::realMovies_data()
{
    QTest::addColumn<QString>("fileName");
    // Arguments of a second ffmpeg pass over "base.mov" that writes fileName; empty when the base is the file.
    QTest::addColumn<QStringList>("secondPass");
    QTest::addColumn<QString>("identifier");
    // Says only whether a rotation is expected; the angle itself is read from the finished file in
    // realMovies.
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<bool>("chapters");

    QTest::newRow("mov with a content identifier") << "base.mov" << QStringList() << kNormalized << false << false;
    // Both the mapped metadata and the use_metadata_tags flag carry the identifier into the mp4.
    // The rows below leave the flag out and expect no identifier.
    QTest::newRow("mp4 with moov first and an identifier")
        << "faststart.mp4"
        << QStringList{"-i", "base.mov", "-map_metadata", "0", "-c", "copy", "-movflags", "use_metadata_tags+faststart"}
        << kNormalized << false << false;
    for (int rotation : {90, 180, 270}) {
        QTest::addRow("rotate tag %d by stream copy", rotation)
            << QStringLiteral("rotate%1.mp4").arg(rotation)
            << QStringList{"-i", "base.mov", "-c", "copy", "-metadata:s:v:0", QStringLiteral("rotate=%1").arg(rotation)}
            << QString() << true << false;
    }
    // Streams come from input 0 and chapters from input 1, the text file written by initTestCase.
    QTest::newRow("mp4 with chapters") << "chapters.mp4"
                                       << QStringList{"-i", "base.mov", "-i", "chapters.txt", "-map", "0",
                                                      "-map_chapters", "1", "-c", "copy"}
                                       << QString() << false << true;
    QTest::newRow("mov with chapters") << "chapters.mov"
                                       << QStringList{"-i", "base.mov", "-i", "chapters.txt", "-map", "0",
                                                      "-map_chapters", "1", "-c", "copy"}
                                       << QString() << false << true;
}

void TestContainerBoxes::realMovies()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, secondPass);
    QFETCH(QString, identifier);
    QFETCH(bool, rotated);
    QFETCH(bool, chapters);
    if (ffmpegfixture::program().isEmpty())
        QSKIP("ffmpeg is not installed");
    // The first ffmpeg run is checked here and not where it happens, so its message appears in the
    // rows that depend on it.
    QVERIFY2(QFile::exists(m_media.filePath("base.mov")), qPrintable(m_mediaError));

    // A stream copy drops the creation time unless it is given again.
    QString error;
    // The output name is appended last, as ffmpeg expects, and the run takes place in the
    // temporary directory, so the relative names in the table resolve there.
    if (!secondPass.isEmpty())
        QVERIFY2(ffmpegfixture::run(secondPass + kCreationTime + QStringList{fileName}, m_media.path(), &error),
                 qPrintable(error));

    // ffmpeg 5.1 writes the rotate tag as a counter-clockwise angle, so the expected rotation is taken from
    // ffprobe's reading of the same file rather than from the tag.
    const int expectedRotation = ffmpegfixture::clockwiseDisplayRotation(m_media.filePath(fileName));
    // A negative value means that no rotation could be determined.
    QVERIFY(expectedRotation >= 0);
    // Makes sure the file really has the property its row is named for. Otherwise a file without
    // rotation would compare 0 with 0 and test nothing.
    QCOMPARE(expectedRotation != 0, rotated);

    QFile file(m_media.filePath(fileName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Leaves the file positioned at its end, so the read that follows depends on the reader
    // seeking to the start it is given.
    const QByteArray bytes = file.readAll();
    const QuickTimeMovieInfo info = ::readQuickTimeMovieInfo(&file, {}, 0, -1);
    QVERIFY(info.found);
    QCOMPARE(info.contentIdentifier, identifier);
    // Accepts 900 to 1100 ms, because encoded audio comes in whole frames and need not end exactly
    // at one second.
    QVERIFY2(qAbs(info.durationMs - 1000) <= 100, qPrintable(QString::number(info.durationMs)));
    QCOMPARE(info.videoPixelSize, QSize(64, 48));
    QCOMPARE(info.rotationDegrees, expectedRotation);
    QCOMPARE(info.creationTime, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
    QCOMPARE(info.videoTrackCount, 1);
    QCOMPARE(info.audioTrackCount, 1);
    QCOMPARE(info.hasChapters, chapters);
    QVERIFY(::verifyVideoBoxRange(&file, 0, file.size(), file.size(), true, {}));

    // The same movie appended to a photo, as a camera writes a motion photo.
    const QByteArray prefix = photoPrefix();
    QBuffer embedded;
    embedded.setData(prefix + bytes);
    QVERIFY(embedded.open(QIODevice::ReadOnly));
    // The range covers the movie alone, while the expected size is that of the whole buffer with
    // the photo in front.
    QVERIFY(::verifyVideoBoxRange(&embedded, prefix.size(), bytes.size(), embedded.size(), true, {}));
    // One byte less cuts the last box, so the range no longer ends on a box boundary.
    QVERIFY(!::verifyVideoBoxRange(&embedded, prefix.size(), bytes.size() - 1, embedded.size(), true, {}));
    const QuickTimeMovieInfo embeddedInfo = ::readQuickTimeMovieInfo(&embedded, {}, prefix.size(), bytes.size());
    QCOMPARE(embeddedInfo.contentIdentifier, identifier);
    QCOMPARE(embeddedInfo.rotationDegrees, expectedRotation);
}

void TestContainerBoxes::damagedMoviesAreReadSafely()
{
    // Every reader must stay inside its buffer or range whatever a byte says; run under the address
    // sanitizer this walks each size, count and offset field through its dangerous values.
    const QByteArray movie = minimalMovie(
        moov(600, 1800, {MovieTrack(), MovieTrack{"soun", 0, 0, 0}},
             {container("udta", {contentIdentifierMeta(kIdentifier), chpl({{0, "One"}})})}));
    // The undamaged movie must read correctly, otherwise the damaged copies would fail early and
    // reach little of the code.
    QVERIFY(readInfo(movie).found);
    // Runs the device and buffer readers over the same bytes. The results of the first three are
    // ignored because damage may give any answer; what matters is which memory they touch. "ftyp"
    // is not required, so a damaged first box does not end the validation early.
    const auto readAll = [](const QByteArray &data) {
        QVector<BoxEntry> entries;
        ::listChildBoxes(data, 0, data.size(), entries);
        ::findQuickTimeContentIdentifier(data, 0, data.size(), 0);
        QBuffer device;
        device.setData(data);
        device.open(QIODevice::ReadOnly);
        ::verifyVideoBoxRange(&device, 0, data.size(), data.size(), false, {});
        return ::readQuickTimeMovieInfo(&device, {}, 0, -1);
    };
    // A cut movie is read only once its "moov" is complete.
    const int moovEnd = movie.lastIndexOf("mdat") - 4;
    // moovEnd is the offset of the "mdat" box: its type sits 4 bytes after the start of the box,
    // and that start is where "moov" ends.
    for (int i = 0; i < movie.size(); ++i) {
        // In the low byte of a size these values mean "to the end" (0), "64-bit size follows" (1)
        // and "below the 8-byte header" (7). The other two give very large or negative numbers
        // when they land in a high byte.
        for (const char value : {'\x00', '\x01', '\x07', '\x7f', '\xff'}) {
            QByteArray damaged = movie;
            damaged[i] = value;
            readAll(damaged);
        }
        // Keeping i bytes completes the movie box exactly when i reaches moovEnd. Shorter cuts,
        // including the empty one, must report nothing found, while a shortened "mdat" does no
        // harm.
        QCOMPARE(readAll(movie.left(i)).found, i >= moovEnd);
    }
}

// Runs with a core application object, so the test needs no display. The .moc include that follows
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestContainerBoxes)
#include "tst_containerboxes.moc"
