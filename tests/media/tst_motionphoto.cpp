/*
 * Builds photo files in a temporary folder, probes them for a motion video and compares the
 * resulting record with offsets, sizes and times known from the building. The videos come from SEF
 * trailers, XMP declarations, "LIVE_" trailers, mpvd boxes, same-name movies and LIVP archives,
 * and most negative cases differ from a working one in a single detail. The tests share one
 * folder, a pairing switch and a probe hook, so init() empties the folder and resets both settings
 * before each test function and data row. After each row cleanup() checks that a second folder,
 * used as the system temporary folder, is empty again.
 */
#include "media/livparchive.h"
#include "media/motionphoto.h"
#include "media/samenamepairing.h"

#include "support/boxwriter.h"
#include "support/jpegsegments.h"
#include "support/motionfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace motionfixtures;

namespace {

// An empty identifier means the movie carries none, which matters because pairing by identifier
// and pairing by name are tested apart.
MovieSpec mp4Spec(const QByteArray &identifier = {})
{
    MovieSpec spec;
    spec.format = "mp4";
    spec.contentIdentifier = identifier;
    return spec;
}

// Leaves the format at the default of MovieSpec; just the identifier is set here.
MovieSpec movSpec(const QByteArray &identifier = {})
{
    MovieSpec spec;
    spec.contentIdentifier = identifier;
    return spec;
}

// Milliseconds since the epoch, the form in which the probe's record holds the photo's time, so
// the two can be compared directly.
qint64 modifiedMs(const QString &path)
{
    return QFileInfo(path).lastModified().toMSecsSinceEpoch();
}

// The hook receives nothing but a path, so the test names the file to be changed here. It must be
// set before the hook is installed.
QString touchedPath;
// Moves the time of the chosen file five seconds ahead in the middle of a probe. Other paths
// passed to the hook are left alone, so the test can tell which file's change had the effect. The
// comparison is by string: touchedPath must be spelled as it is passed to the probe.
void touchWhileProbing(const QString &path)
{
    if (path == touchedPath)
        setModified(path, QFileInfo(path).lastModified().addSecs(5));
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row, with init() before and cleanup() after it.
class TestMotionPhoto : public QObject {
    Q_OBJECT

private:
    // Shared by all tests, so names such as sef.jpg or live.jpg can be used again in several of
    // them once init() has emptied the folder.
    QTemporaryDir m_dir;
    QTemporaryDir m_temp; // the system temporary folder for the probe's LIVP covers
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Writes the photo and checks that the probe finds an embedded video at `offset` of `size` bytes.
    void expectEmbedded(const QString &name, qint64 offset, qint64 size, qint64 timestampUs = -1)
    {
        // The default timestamp of -1 stands for "none declared". A failed check returns from this
        // helper alone; the calling test is marked as failed but goes on with its next statement.
        const MotionPhotoInfo info = probeMotionPhoto(path(name), {});
        QVERIFY(info.hasMotionVideo());
        QCOMPARE(info.kind(), MotionPhotoInfo::Kind::Embedded);
        QCOMPARE(info.videoOffset, offset);
        QCOMPARE(info.videoSize, size);
        QCOMPARE(info.photoSize, QFileInfo(path(name)).size());
        QCOMPARE(info.photoModifiedMs, modifiedMs(path(name)));
        QCOMPARE(info.presentationTimestampUs, timestampUs);
        // An embedded record must not name a partner file as well, since the video lies inside the
        // photo itself.
        QVERIFY(info.pairedVideoPath.isEmpty());
        // Checks the finished record against the file once more, as a later user of the record
        // would do before relying on the offset and size.
        QVERIFY(info.verifyVideo(path(name)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_temp.isValid());
        // Must happen before the first LIVP probe: QDir::tempPath() reads TMPDIR on Unix, and
        // cleanup() looks for left-over folders in m_temp.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        // Proves that the redirection took effect. Without it cleanup() would look at a folder
        // that nobody writes to and would pass whatever the probe leaves behind. The canonical
        // path is compared because the temporary folder may itself be reached through a symbolic
        // link.
        QCOMPARE(QDir::tempPath(), QDir(m_temp.path()).canonicalPath());
    }

    void init()
    {
        // Both settings outlive a test function: sameNameWithoutIdentifiers() switches pairing off
        // and photoChangedWhileProbed() installs a hook. Resetting them here also covers a test
        // that stopped early at a failed check.
        setSameNamePairingEnabled(true);
        setMotionProbeHookForTesting(nullptr);
        // A movie left over from an earlier row could pair with a photo of the same name and
        // change the result. Hidden and System widen the listing to dot files and broken links;
        // folders are not removed.
        QDir dir(m_dir.path());
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(name);
    }

    void cleanup()
    {
        // Every LIVP detection removes its temporary folder.
        QCOMPARE(QDir(m_temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void suffixes_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("pairable");
        // Letter case does not matter, but the whole suffix must match: "movie" is refused
        // although it begins with "mov".
        QTest::newRow("mov") << "mov" << true;
        QTest::newRow("MOV") << "MOV" << true;
        QTest::newRow("Mp4") << "Mp4" << true;
        QTest::newRow("m4v") << "m4v" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("movie") << "movie" << false;
    }

    void suffixes()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, pairable);
        QCOMPARE(isPairableVideoSuffix(suffix), pairable);
    }

    void plainPhotosHaveNoVideo()
    {
        QVERIFY(writeFile(path("plain.jpg"), jpeg()));
        QVERIFY(writeFile(path("text.heic"), "not an image at all"));
        QVERIFY(!probeMotionPhoto(path("plain.jpg"), {}).hasMotionVideo());
        QVERIFY(!probeMotionPhoto(path("text.heic"), {}).hasMotionVideo());
        // A missing file is an ordinary negative answer, not an error the caller has to handle.
        QVERIFY(!probeMotionPhoto(path("missing.jpg"), {}).hasMotionVideo());
        // Compares the entire record with a default one, which is stricter than asking
        // hasMotionVideo(): a negative probe must not hand back a half-filled record.
        QCOMPARE(probeMotionPhoto(path("plain.jpg"), {}), MotionPhotoInfo());
    }

    void sefTrailerFound()
    {
        MAKE_MOVIE(video, mp4Spec());
        qint64 offset = 0;
        // sefMotionPhoto() reports through the last argument where it put the video, so the
        // expected offset does not have to be worked out again here.
        QVERIFY(writeFile(path("sef.jpg"), sefMotionPhoto(jpeg(), video, &offset)));
        expectEmbedded("sef.jpg", offset, video.size());

        // The SEF record takes the presentation timestamp of an XMP declaration.
        const QByteArray withXmp = jpeg(PhotoSpec(), motionPhotoXmpSegment(12345, -1, 1500000));
        // The declared length of 12345 must not reach the result: offset and size are still
        // expected from the SEF record, and just the 1,500,000 microseconds come from the XMP.
        QVERIFY(writeFile(path("sefxmp.jpg"), sefMotionPhoto(withXmp, video, &offset)));
        expectEmbedded("sefxmp.jpg", offset, video.size(), 1500000);
    }

    void sefDirectory_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("found");
        QTest::newRow("other entry first") << "other,video" << true;
        // Ambiguity is refused: both entries describe the same valid block, and each alone would
        // be accepted.
        QTest::newRow("two motion-photo entries") << "video,video" << false;
        QTest::newRow("data before the scan") << "early" << false;
        // The video begins 24 bytes into the block, so an entry of 23 bytes cannot even hold what
        // precedes the video.
        QTest::newRow("length below 24") << "short" << false;
        QTest::newRow("length beyond offset") << "long" << false;
        QTest::newRow("wrong block name") << "name" << false;
    }

    void sefDirectory()
    {
        QFETCH(QString, layout);
        QFETCH(bool, found);
        MAKE_MOVIE(video, mp4Spec());
        // A complete block with the video inside. The variants below keep it intact, apart from
        // "name", and spoil the directory entry or the position instead.
        const QByteArray block = sefDataBlock(video);
        QByteArray body;
        QVector<SefEntry> entries;
        if (layout == QLatin1String("early")) {
            // A complete motion-photo block inside a comment segment, before the start of scan.
            const QByteArray small = sefDataBlock(boxwriter::minimalMovie());
            // The block and its entry are valid here, so the position before the scan is what the
            // probe has to refuse. The small hand-built movie is used because a JPEG segment can
            // hold at most 65,533 bytes of payload.
            body = jpeg(PhotoSpec(), jpegsegments::segment(0xFE, small));
            const qint64 at = body.indexOf(small);
            entries.append(SefEntry{0x0A30, at, small.size()});
        } else {
            body = jpeg();
            // Position of the block in the file, taken before the block is appended. The entries
            // below refer to it.
            const qint64 at = body.size();
            // One letter differs and the length stays the same, so offsets and sizes remain right
            // and the name alone decides.
            body += layout == QLatin1String("name") ? QByteArray(block).replace("MotionPhoto_Data", "MotionPhoto_Date")
                                                    : block;
            // An unrelated entry in front of the video's entry: the search must go on past types
            // it does not look for.
            if (layout == QLatin1String("other,video"))
                entries.append(SefEntry{0x0A01, 10, 20});
            if (layout == QLatin1String("short"))
                entries.append(SefEntry{0x0A30, at, 23});
            else if (layout == QLatin1String("long"))
                entries.append(SefEntry{0x0A30, at, body.size() - at + 1});
            else
                entries.append(SefEntry{0x0A30, at, block.size()});
            if (layout == QLatin1String("video,video"))
                entries.append(SefEntry{0x0A30, at, block.size()});
        }
        // The trailer is given the body size because it is appended directly behind the body, and
        // the entries hold positions within that body.
        QVERIFY(writeFile(path("sef.jpg"), body + sefTrailer(body.size(), entries)));
        const MotionPhotoInfo info = probeMotionPhoto(path("sef.jpg"), {});
        QCOMPARE(info.hasMotionVideo(), found);
        if (found)
            QCOMPARE(info.videoOffset, body.indexOf(block) + 24);
    }

    void xmpDeclaration()
    {
        MAKE_MOVIE(video, mp4Spec());
        const QByteArray padding(100, '\0');
        // Length, padding and timestamp. The video is located from the end of the file: size -
        // padding - length. With 100 bytes of padding that gives exactly photo.size().
        const QByteArray photo = jpeg(PhotoSpec(), motionPhotoXmpSegment(video.size(), 100, 250000));
        QVERIFY(writeFile(path("xmp.jpg"), photo + video + padding));
        expectEmbedded("xmp.jpg", photo.size(), video.size(), 250000);

        // The same bytes with a wrong length or padding declared find nothing that verifies.
        const QByteArray wrong = jpeg(PhotoSpec(), motionPhotoXmpSegment(video.size(), 99, 250000));
        // With 99 declared instead of 100, the computed start lies one byte behind the real one,
        // where no movie begins.
        QVERIFY(writeFile(path("wrong.jpg"), wrong + video + padding));
        QVERIFY(!probeMotionPhoto(path("wrong.jpg"), {}).hasMotionVideo());
    }

    void xmpDeclarationWithinRoom()
    {
        // 5,000,000 bytes whose scan starts at 2,000; a 3,000,000-byte video declared without padding.
        const qint64 fileSize = 5000000;
        const qint64 videoLength = 3000000;
        // Built once just to measure where the scan starts without filler. The second head then
        // adds 2,000 - scan bytes of filler segments to bring the scan to exactly 2,000.
        QByteArray head = jpeg(PhotoSpec(), motionPhotoXmpSegment(videoLength));
        const qint64 scan = scanPosition(head);
        head = jpeg(PhotoSpec(), motionPhotoXmpSegment(videoLength) + jpegsegments::fillerSegments(int(2000 - scan)));
        QCOMPARE(scanPosition(head), 2000);
        const QByteArray movieHead = boxwriter::ftyp() + boxwriter::moov(600, 1800, {boxwriter::MovieTrack()});
        // The mdat payload takes up what is left of the 3,000,000 bytes after the movie head and
        // the 8-byte box header, so the declared length is met exactly.
        const QByteArray video
            = movieHead + boxwriter::box("mdat", QByteArray(int(videoLength - movieHead.size() - 8), 'm'));
        QCOMPARE(video.size(), videoLength);
        // Zeros fill the space between the photo and the video and put the video at the very end:
        // 5,000,000 - 3,000,000 gives the offset 2,000,000 expected below.
        QByteArray file = head + QByteArray(int(fileSize - videoLength - head.size()), '\0') + video;
        QCOMPARE(file.size(), fileSize);
        QVERIFY(writeFile(path("big.jpg"), file));
        expectEmbedded("big.jpg", 2000000, videoLength);

        // A length equal to the room (file size - scan position - padding) is refused.
        head = jpeg(PhotoSpec(),
                    motionPhotoXmpSegment(fileSize - 2000) + jpegsegments::fillerSegments(int(2000 - scan)));
        // The new length is 5,000,000 - 2,000 = 4,998,000. It has seven digits like 3,000,000, so
        // the same filler brings the scan to 2,000 again.
        QCOMPARE(scanPosition(head), 2000);
        // Both heads have the same size, so this overwrites in place and neither the file size nor
        // the video's position changes.
        file.replace(0, head.size(), head);
        QVERIFY(writeFile(path("room.jpg"), file));
        QVERIFY(!probeMotionPhoto(path("room.jpg"), {}).hasMotionVideo());
    }

    void liveTrailerTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("found");
        // The %1 is replaced by the real video length in liveTrailerTexts(). Rows without it carry
        // a fixed number of their own.
        QTest::newRow("plain") << QByteArray("123:456 LIVE_%1") << true;
        QTest::newRow("several spaces, trailing spaces") << QByteArray("1:2   LIVE_%1   ") << true;
        QTest::newRow("zero length") << QByteArray("123:456 LIVE_0") << false;
        // Five zeros in front of the six-digit number make eleven digits. The value is still
        // right, so the refusal concerns the number of digits.
        QTest::newRow("eleven digits") << QByteArray("123:456 LIVE_00000%1") << false;
        QTest::newRow("no colon part") << QByteArray("123 LIVE_%1") << false;
        QTest::newRow("no space") << QByteArray("123:456LIVE_%1") << false;
        // Trailing spaces are accepted two rows further up or so, but a newline is not treated as
        // one of them.
        QTest::newRow("trailing newline") << QByteArray("123:456 LIVE_%1\n") << false;
        QTest::newRow("length too large") << QByteArray("123:456 LIVE_99999999") << false;
    }

    void liveTrailerTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, found);
        MAKE_MOVIE(video, movSpec());
        // Padded to six digits so that the digit counts in the table hold whatever size the
        // generated movie has, as long as it stays below 1,000,000 bytes.
        const QByteArray number = QByteArray::number(video.size()).rightJustified(6, '0');
        const QByteArray photo = jpeg();
        QVERIFY(writeFile(path("live.jpg"), photo + video + liveTrailer(QByteArray(text).replace("%1", number))));
        if (found)
            expectEmbedded("live.jpg", photo.size(), video.size());
        else
            QVERIFY(!probeMotionPhoto(path("live.jpg"), {}).hasMotionVideo());
    }

    void liveTrailerChecks_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("found");
        QTest::newRow("mp4 brand isom") << "isom" << true;
        QTest::newRow("other brand") << "M4V " << false;
        // The pair of gap rows marks the limit: 65,534 zeros plus the two-byte end-of-image marker
        // are exactly 65,536 bytes and are found, while 65,536 zeros push the marker out of reach.
        QTest::newRow("no end of image nearby") << "gap" << false;
        QTest::newRow("end of image within 64 KiB") << "small gap" << true;
        QTest::newRow("movie without video track") << "sound only" << false;
        QTest::newRow("structural movie with video") << "structural" << true;
    }

    void liveTrailerChecks()
    {
        QFETCH(QString, variant);
        QFETCH(bool, found);
        MAKE_MOVIE(mp4, mp4Spec());
        // A copy, so that a variant can change or replace the movie. The row "isom" matches none
        // of the branches and uses it as generated.
        QByteArray video = mp4;
        QByteArray gap;
        if (variant == QLatin1String("M4V "))
            video.replace(8, 4, "M4V ");
        else if (variant == QLatin1String("gap"))
            gap = QByteArray(65536, '\0');
        else if (variant == QLatin1String("small gap"))
            gap = QByteArray(65534, '\0');
        else if (variant == QLatin1String("sound only"))
            video = boxwriter::minimalMovie(boxwriter::moov(600, 1800, {boxwriter::MovieTrack{"soun", 0, 0, 0}}));
        else if (variant == QLatin1String("structural"))
            video = boxwriter::minimalMovie();
        // The gap counts as part of the head, so the expected video offset is head.size() and the
        // trailer's length still covers the video alone.
        const QByteArray head = jpeg() + gap;
        QVERIFY(writeFile(path("live.jpg"), head + video + liveTrailerFor(video.size())));
        if (found)
            expectEmbedded("live.jpg", head.size(), video.size());
        else
            QVERIFY(!probeMotionPhoto(path("live.jpg"), {}).hasMotionVideo());
    }

    void brokenMarkerStreams_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::newRow("end of image before the scan") << "eoi";
        QTest::newRow("byte where a marker belongs") << "junk";
        QTest::newRow("segment longer than the file") << "long";
        QTest::newRow("no scan within 2 MiB") << "far";
    }

    void brokenMarkerStreams()
    {
        // Every variant carries a valid "LIVE_" trailer: a broken marker stream gives no video at all.
        QFETCH(QString, variant);
        // The movie and trailer are the same as in cases that are found, so what is inserted into
        // the photo decides the result.
        MAKE_MOVIE(video, mp4Spec());
        QByteArray photo = jpeg();
        if (variant == QLatin1String("eoi"))
            photo = jpegsegments::withSegments(photo, QByteArray("\xFF\xD9", 2));
        else if (variant == QLatin1String("junk"))
            photo = jpegsegments::withSegments(photo, QByteArray("\x00\xFF\xFE\x00\x02", 5));
        else if (variant == QLatin1String("long"))
            photo = jpegsegments::withSegments(photo, QByteArray("\xFF\xFE\xFF\xF0", 4));
        else
            photo = jpegsegments::withSegments(photo, jpegsegments::fillerSegments(2 * 1024 * 1024));
        QVERIFY(writeFile(path("broken.jpg"), photo + video + liveTrailerFor(video.size())));
        QVERIFY(!probeMotionPhoto(path("broken.jpg"), {}).hasMotionVideo());
    }

    void standaloneMarkersAndFillBytes()
    {
        MAKE_MOVIE(video, mp4Spec());
        // Two fill bytes before FF D0, then FF 01. Neither marker has a length field: reading one
        // after FF D0 would take FF 01 as 65,281 bytes and skip far past the scan. The video must
        // still be found.
        const QByteArray photo = jpegsegments::withSegments(jpeg(), QByteArray("\xFF\xFF\xFF\xD0\xFF\x01", 6));
        QVERIFY(writeFile(path("fill.jpg"), photo + video + liveTrailerFor(video.size())));
        expectEmbedded("fill.jpg", photo.size(), video.size());
    }

    void identifierComesFirst()
    {
        // A photo with an identifier and an SEF trailer, next to a same-name movie with that identifier.
        MAKE_MOVIE(embedded, mp4Spec());
        MAKE_MOVIE(paired, movSpec(idX));
        PhotoSpec spec;
        spec.contentIdentifier = idX;
        QVERIFY(writeFile(path("IMG_1.JPG"), sefMotionPhoto(jpeg(spec), embedded)));
        QVERIFY(writeFile(path("IMG_1.MOV"), paired));
        MotionPhotoInfo info = probeMotionPhoto(path("IMG_1.JPG"), {});
        // Both the movie beside the photo and the one inside it would do, so this result shows
        // that the matching identifier wins over the SEF trailer.
        QCOMPARE(info.kind(), MotionPhotoInfo::Kind::Paired);
        QCOMPARE(info.pairedVideoPath, QFileInfo(path("IMG_1.MOV")).absoluteFilePath());
        QCOMPARE(info.contentIdentifier, QString::fromLatin1(idX));
        QCOMPARE(info.photoModifiedMs, modifiedMs(path("IMG_1.JPG")));
        QCOMPARE(info.photoSize, QFileInfo(path("IMG_1.JPG")).size());
        // A paired video has no declared presentation time, hence the -1.
        QCOMPARE(info.presentationTimestampUs, -1);
        QVERIFY(info.verifyVideo(path("IMG_1.JPG")));

        // Without the partner the embedded video is found.
        QVERIFY(QFile::remove(path("IMG_1.MOV")));
        info = probeMotionPhoto(path("IMG_1.JPG"), {});
        QCOMPARE(info.kind(), MotionPhotoInfo::Kind::Embedded);

        // A partner with another identifier does not pair, and neither does anything else once the photo
        // has an identifier and no embedded video.
        QVERIFY(writeFile(path("IMG_2.JPG"), jpeg(spec)));
        MAKE_MOVIE(other, movSpec(idY));
        QVERIFY(writeFile(path("IMG_2.MOV"), other));
        // The names match and same-name pairing is switched on, yet the differing identifiers rule
        // the movie out.
        QVERIFY(!probeMotionPhoto(path("IMG_2.JPG"), {}).hasMotionVideo());
    }

    void sameNameWithoutIdentifiers()
    {
        MAKE_MOVIE(video, movSpec());
        QVERIFY(writeFile(path("IMG_3.jpg"), jpeg()));
        QVERIFY(writeFile(path("IMG_3.mov"), video));
        MotionPhotoInfo info = probeMotionPhoto(path("IMG_3.jpg"), {});
        QCOMPARE(info.kind(), MotionPhotoInfo::Kind::Paired);
        // Tells a pair found by name and similarity from one established by a shared identifier.
        QVERIFY(info.pairedByFileName);
        QCOMPARE(info.presentationTimestampUs, -1);

        // The files stay as they are, so the switch alone makes the pair disappear. init() turns
        // it on again for the next test.
        setSameNamePairingEnabled(false);
        QVERIFY(!probeMotionPhoto(path("IMG_3.jpg"), {}).hasMotionVideo());
    }

    void captureFactsFromExif_data()
    {
        QTest::addColumn<QString>("photoName");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QByteArray>("offset");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QString>("movieCreated");
        QTest::addColumn<bool>("paired");
        // The photo is taken at 10:00:02 camera time.
        QTest::newRow("offset, 2 s after the movie") << "IMG.jpg" << 0 << QByteArray("+02:00") << 0
                                                     << "2024-05-01 08:00:00" << true;
        QTest::newRow("offset, 30 s after the movie") << "IMG.jpg" << 0 << QByteArray("+02:00") << 0
                                                      << "2024-05-01 07:59:32" << false;
        // Without an offset the photo's zone is open. Camera time 10:00:02 against 13:30:00 UTC
        // fits a zone of -03:30 to within 2 s, so the pair is accepted.
        QTest::newRow("no offset, some zone fits") << "IMG.jpg" << 0 << QByteArray() << 0
                                                   << "2024-05-01 13:30:00" << true;
        QTest::newRow("movie without time") << "IMG.jpg" << 0 << QByteArray("+02:00") << 0 << "" << false;
        // Orientation 6 turns the 160 x 120 photo into a portrait one. The movie must be turned as
        // well to have the same shape; the next row leaves it unrotated and is refused.
        QTest::newRow("portrait, rotated movie") << "IMG.jpg" << 6 << QByteArray("+02:00") << 90
                                                 << "2024-05-01 08:00:00" << true;
        QTest::newRow("portrait, unrotated movie") << "IMG.jpg" << 6 << QByteArray("+02:00") << 0
                                                   << "2024-05-01 08:00:00" << false;
        QTest::newRow("HEIC, offset") << "IMG.heic" << 0 << QByteArray("+02:00") << 0 << "2024-05-01 08:00:00"
                                      << true;
        QTest::newRow("HEIC, no time in the movie") << "IMG.heic" << 0 << QByteArray("+02:00") << 0 << ""
                                                    << false;
    }

    void captureFactsFromExif()
    {
        // JPEG and HEIC photos without identifiers, paired through the similarity test from their Exif facts.
        QFETCH(QString, photoName);
        QFETCH(int, orientation);
        QFETCH(QByteArray, offset);
        QFETCH(int, rotation);
        QFETCH(QString, movieCreated);
        QFETCH(bool, paired);
        MovieSpec movieSpec;
        movieSpec.rotation = rotation;
        // The appended Z is read by the "t" in the format, which makes the column UTC instead of
        // the test machine's local time. An empty column leaves the creation time unset.
        if (!movieCreated.isEmpty())
            movieSpec.creationTime = QDateTime::fromString(movieCreated + "Z", "yyyy-MM-dd HH:mm:sst");
        MAKE_MOVIE(video, movieSpec);
        PhotoSpec photo;
        photo.size = QSize(160, 120); // stored landscape; orientation 6 shows it portrait
        photo.orientation = orientation;
        photo.dateTimeOriginal = "2024:05:01 10:00:02";
        photo.offsetTimeOriginal = offset;
        photo.exifPixelSize = photo.size;
        if (photoName.endsWith("heic")) {
            QString error;
            const QByteArray heic = motionfixtures::heic(photo, &error);
            QVERIFY2(!heic.isEmpty(), qPrintable(error));
            QVERIFY(writeFile(path(photoName), heic));
        } else {
            QVERIFY(writeFile(path(photoName), jpeg(photo)));
        }
        QVERIFY(writeFile(path("IMG.MOV"), video));
        const MotionPhotoInfo info = probeMotionPhoto(path(photoName), {});
        QCOMPARE(info.hasMotionVideo(), paired);
        if (paired) {
            QVERIFY(info.pairedByFileName);
            QCOMPARE(info.pairedVideoPath, QFileInfo(path("IMG.MOV")).absoluteFilePath());
        }
    }

    void frameHeaderGivesThePhotoShape()
    {
        // The similarity test compares the movie with the size of the JPEG frame, not with the Exif tags.
        MAKE_MOVIE(video, movSpec());
        PhotoSpec square;
        // A square frame whose tags claim 160 x 120, the shape that pairs in
        // captureFactsFromExif(). If the tags were used, this pair would be accepted.
        square.size = QSize(120, 120);
        square.exifPixelSize = QSize(160, 120);
        QVERIFY(writeFile(path("IMG_4.jpg"), jpeg(square)));
        QVERIFY(writeFile(path("IMG_4.mov"), video));
        QVERIFY(!probeMotionPhoto(path("IMG_4.jpg"), {}).hasMotionVideo());
    }

    void heicWithMpvdBox()
    {
        MAKE_MOVIE(video, mp4Spec());
        QString error;
        const QByteArray heic = motionfixtures::heic(PhotoSpec(), &error);
        QVERIFY2(!heic.isEmpty(), qPrintable(error));
        QVERIFY(writeFile(path("mpvd.heic"), heic + boxwriter::box("mpvd", video)));
        // The video starts behind the 8-byte header of the mpvd box, and the box starts where the
        // original HEIC ends.
        expectEmbedded("mpvd.heic", heic.size() + 8, video.size());

        const QByteArray avif = motionfixtures::avif(&error);
        QVERIFY2(!avif.isEmpty(), qPrintable(error));
        // Makes sure that the file really carries the avif brand. The same box is appended as for
        // the HEIC, so the refusal below then depends on the kind of image.
        QCOMPARE(avif.mid(8, 4), QByteArray("avif"));
        QVERIFY(writeFile(path("mpvd.avif"), avif + boxwriter::box("mpvd", video)));
        QVERIFY(!probeMotionPhoto(path("mpvd.avif"), {}).hasMotionVideo());
    }

    void heicWithSameNameMovie()
    {
        MAKE_MOVIE(video, movSpec(idX));
        PhotoSpec spec;
        spec.contentIdentifier = idX;
        QString error;
        const QByteArray heic = motionfixtures::heic(spec, &error);
        QVERIFY2(!heic.isEmpty(), qPrintable(error));
        QVERIFY(writeFile(path("IMG_5.HEIC"), heic));
        QVERIFY(writeFile(path("IMG_5.MOV"), video));
        const MotionPhotoInfo info = probeMotionPhoto(path("IMG_5.HEIC"), {});
        // The identifier has to be read from the HEIC's own metadata here; the pairing is
        // otherwise the same as for a JPEG.
        QCOMPARE(info.pairedVideoPath, QFileInfo(path("IMG_5.MOV")).absoluteFilePath());
        QCOMPARE(info.contentIdentifier, QString::fromLatin1(idX));
    }

    void livp_data()
    {
        QTest::addColumn<bool>("deflated");
        QTest::addColumn<QByteArray>("coverId");
        QTest::addColumn<QByteArray>("movieId");
        QTest::addColumn<bool>("found");
        QTest::newRow("stored") << false << idX << idX << true;
        QTest::newRow("deflated") << true << idX << idX << true;
        QTest::newRow("stored, no identifiers") << false << QByteArray() << QByteArray() << true;
        // One missing identifier is no contradiction. A stored movie is refused when both are
        // present and differ, as in the next row.
        QTest::newRow("stored, cover identifier only") << false << idX << QByteArray() << true;
        QTest::newRow("stored, identifiers differ") << false << idX << idY << false;
        // The same mismatch as in the row before, but with a compressed movie, where it does not
        // prevent the match.
        QTest::newRow("deflated, identifiers differ") << true << idX << idY << true;
    }

    void livp()
    {
        QFETCH(bool, deflated);
        QFETCH(QByteArray, coverId);
        QFETCH(QByteArray, movieId);
        QFETCH(bool, found);
        MAKE_MOVIE(video, movSpec(movieId));
        PhotoSpec cover;
        cover.contentIdentifier = coverId;
        LivpSpec spec;
        spec.photo = jpeg(cover);
        spec.movie = video;
        spec.deflateMovie = deflated;
        qint64 movieOffset = 0;
        QVERIFY(writeFile(path("live.livp"), motionfixtures::livp(spec, &movieOffset)));
        // The archive is probed by its path alone. The probe needs the cover as a file, which is
        // why cleanup() checks the temporary folder.
        const MotionPhotoInfo info = probeMotionPhoto(path("live.livp"), {});
        QCOMPARE(info.hasMotionVideo(), found);
        if (!found)
            return;
        // A separate reading of the unchanged archive must equal the one stored in the record.
        const LivpArchive archive = readLivpArchive(path("live.livp"), {}, nullptr);
        QCOMPARE(info.kind(), MotionPhotoInfo::Kind::Livp);
        QCOMPARE(info.livp, archive);
        // The offset refers to the movie's data inside the archive file, as reported by the
        // builder.
        QCOMPARE(info.videoOffset, movieOffset);
        QCOMPARE(info.videoSize, qint64(video.size()));
        QCOMPARE(info.photoSize, QFileInfo(path("live.livp")).size());
        QCOMPARE(info.photoModifiedMs, modifiedMs(path("live.livp")));
        // The record takes the cover's identifier, also in the row where the movie has none.
        QCOMPARE(info.contentIdentifier, QString::fromLatin1(coverId));
        QCOMPARE(motionPhotoVideoSuffix(info), QStringLiteral("mov"));
    }

    void livpChangedBetweenReadingAndProbing()
    {
        MAKE_MOVIE(video, movSpec());
        LivpSpec spec;
        spec.photo = jpeg();
        spec.movie = video;
        // The entry name decides the suffix: the movie is made from movSpec(), yet "mp4" is
        // expected below.
        spec.movieName = "IMG_0001.mp4";
        QVERIFY(writeFile(path("live.livp"), motionfixtures::livp(spec)));
        const LivpArchive archive = readLivpArchive(path("live.livp"), {}, nullptr);
        QVERIFY(archive.isValid());
        // probeLivpMotionPhoto() takes a cover that is already extracted, so the caller has to
        // read the archive, extract the photo and then probe, in this order.
        QVERIFY(extractLivpEntry(path("live.livp"), archive, archive.photo, path("cover.jpg"), {}, nullptr));
        const MotionPhotoInfo info = probeLivpMotionPhoto(path("live.livp"), archive, path("cover.jpg"), {});
        QVERIFY(info.hasMotionVideo());
        QCOMPARE(motionPhotoVideoSuffix(info), QStringLiteral("mp4"));

        // An older time counts as a change as well. The archive record describes the file as it
        // was when read, and its offsets must not be applied to a file that may have been
        // replaced.
        QVERIFY(setModified(path("live.livp"), QFileInfo(path("live.livp")).lastModified().addSecs(-60)));
        QVERIFY(!probeLivpMotionPhoto(path("live.livp"), archive, path("cover.jpg"), {}).hasMotionVideo());
        QVERIFY(!probeLivpMotionPhoto(path("live.livp"), LivpArchive(), path("cover.jpg"), {}).hasMotionVideo());
    }

    void photoChangedWhileProbed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("embedded") << "IMG_6.jpg";
        QTest::newRow("paired") << "IMG_7.jpg";
        QTest::newRow("livp") << "IMG_8.livp";
    }

    void photoChangedWhileProbed()
    {
        QFETCH(QString, name);
        MAKE_MOVIE(video, mp4Spec());
        // All three files are written for each row; the row's name selects which one is probed and
        // touched.
        QVERIFY(writeFile(path("IMG_6.jpg"), sefMotionPhoto(jpeg(), video)));
        QVERIFY(writeFile(path("IMG_7.jpg"), jpeg()));
        QVERIFY(writeFile(path("IMG_7.mp4"), video));
        LivpSpec spec;
        spec.photo = jpeg();
        spec.movie = video;
        QVERIFY(writeFile(path("IMG_8.livp"), motionfixtures::livp(spec)));

        // Shows that the file gives a video when left alone, so the negative result below comes
        // from the change. The hook must not be installed before this line.
        QVERIFY(probeMotionPhoto(path(name), {}).hasMotionVideo());
        touchedPath = path(name);
        setMotionProbeHookForTesting(touchWhileProbing);
        QVERIFY(!probeMotionPhoto(path(name), {}).hasMotionVideo());
    }

    void cancelledProbeIsEmpty()
    {
        MAKE_MOVIE(video, mp4Spec());
        QVERIFY(writeFile(path("sef.jpg"), sefMotionPhoto(jpeg(), video)));
        const CancelFlag flag = makeCancelFlag();
        // The same flag is used before and after cancel(), which shows that a flag that has not
        // been raised does not disturb the probe.
        QVERIFY(probeMotionPhoto(path("sef.jpg"), flag).hasMotionVideo());
        cancel(flag);
        // A cancelled probe gives the default record, so callers cannot tell it from a photo
        // without video by the record alone.
        QCOMPARE(probeMotionPhoto(path("sef.jpg"), flag), MotionPhotoInfo());
    }

    void pairedRecordStaysUnchanged()
    {
        MAKE_MOVIE(video, movSpec());
        QVERIFY(writeFile(path("IMG_1.jpg"), jpeg()));
        QVERIFY(writeFile(path("IMG_1.MOV"), video));
        const MotionPhotoInfo info = probeMotionPhoto(path("IMG_1.jpg"), {});
        QCOMPARE(info.kind(), MotionPhotoInfo::Kind::Paired);
        // Compares the record with the partner movie as it is on disk now, without probing the
        // photo again.
        QVERIFY(pairedMotionPhotoUnchanged(info));
        // The suffix comes out in lower case although the file is named IMG_1.MOV.
        QCOMPARE(motionPhotoVideoSuffix(info), QStringLiteral("mov"));

        // Replaced by a file of the same size with a new time.
        QVERIFY(setModified(path("IMG_1.MOV"), QFileInfo(path("IMG_1.MOV")).lastModified().addSecs(3)));
        QVERIFY(!pairedMotionPhotoUnchanged(info));
        QVERIFY(QFile::remove(path("IMG_1.MOV")));
        // A partner that has vanished counts as changed.
        QVERIFY(!pairedMotionPhotoUnchanged(info));

        MotionPhotoInfo embedded;
        embedded.videoOffset = 100;
        embedded.videoSize = 1000;
        // Records without a partner count as unchanged, since there is no second file to compare.
        // The empty record on the next line is treated alike.
        QVERIFY(pairedMotionPhotoUnchanged(embedded));
        QVERIFY(pairedMotionPhotoUnchanged(MotionPhotoInfo()));
        // An embedded video has no file name to take a suffix from, so it gets "mp4".
        QCOMPARE(motionPhotoVideoSuffix(embedded), QStringLiteral("mp4"));
    }

    void sameFiles()
    {
        QVERIFY(QDir(m_dir.path()).mkpath("a"));
        QVERIFY(QDir(m_dir.path()).mkpath("b"));
        QVERIFY(writeFile(path("a/IMG.jpg"), "a"));
        QVERIFY(writeFile(path("b/IMG.jpg"), "b"));
        // A link to the folder, not to the file: the two paths differ in a parent folder and still
        // lead to the same file.
        QVERIFY(QFile::link(path("a"), path("link")));
        QVERIFY(sameMediaFile(path("a/IMG.jpg"), path("link/IMG.jpg")));
        QVERIFY(sameMediaFile(path("a/IMG.jpg"), path("a/../a/IMG.jpg")));
        QVERIFY(sameMediaFile(path("a/IMG.jpg"), path("a/IMG.jpg")));
        QVERIFY(!sameMediaFile(path("a/IMG.jpg"), path("b/IMG.jpg")));
        QVERIFY(!sameMediaFile(path("a/IMG.jpg"), QString()));
        // Two empty paths are equal as strings but name no file, so they do not match.
        QVERIFY(!sameMediaFile(QString(), QString()));
        // A not yet existing path names no existing file.
        QVERIFY(!sameMediaFile(path("a/IMG.jpg"), path("a/new.mp4")));
        // Identical paths match even if nothing exists there yet, for example an export target
        // that is still to be written.
        QVERIFY(sameMediaFile(path("a/new.mp4"), path("a/new.mp4")));

        // A hard link is the same file under another name.
        QVERIFY(::link(QFile::encodeName(path("a/IMG.jpg")).constData(),
                       QFile::encodeName(path("a/hard.jpg")).constData())
                == 0);
        QVERIFY(sameMediaFile(path("a/hard.jpg"), path("a/IMG.jpg")));

        // Names are bytes here: composed and decomposed spellings are two different files.
        const QString composed = path(QString::fromUtf8("a/Caf\xC3\xA9.jpg"));
        const QString decomposed = path(QString::fromUtf8("a/Cafe\xCC\x81.jpg"));
        QVERIFY(writeFile(composed, "composed"));
        // Checked before the second file exists and again afterwards, so neither the missing file
        // nor the existing one may be taken for the first.
        QVERIFY(!sameMediaFile(composed, decomposed));
        QVERIFY(writeFile(decomposed, "decomposed"));
        QVERIFY(!sameMediaFile(composed, decomposed));
        // Writing the second file has not overwritten the first, which confirms that the file
        // system keeps both names apart. The test depends on a file system that does.
        QCOMPARE(readFile(composed), QByteArray("composed"));
    }
};

// Provides main() with an application object and runs the slots. The .moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMotionPhoto)
#include "tst_motionphoto.moc"
