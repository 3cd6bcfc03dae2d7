/*
 * Checks how a photo finds the movie that belongs to it: first through similarToPhoto on facts
 * built in memory, then through findPairedVideo on real files in a temporary folder. The disk
 * tests start from a folder holding just IMG_1.JPG, add generated movies and read the
 * MotionPhotoInfo that comes back. A shared identifier decides, even for a movie with another
 * name; an equal base name counts only when neither side has an identifier and duration, tracks,
 * shape and times fit. The pairing switch is global to the process, so init() turns it on again
 * before every test.
 */
#include "media/containerboxes.h"
#include "media/photocapture.h"
#include "media/samenamepairing.h"

#include "support/motionfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <functional>

// addColumn and QFETCH carry values through QVariant, so both structs are declared as metatypes
// here, at global scope and ahead of their first use in a data table.
Q_DECLARE_METATYPE(PhotoCaptureInfo)
Q_DECLARE_METATYPE(QuickTimeMovieInfo)

using namespace motionfixtures;

namespace {

QDateTime utc(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Replaces the time spec but keeps the clock digits, so "10:00:00" becomes 10:00:00 UTC
    // whatever the zone of the test machine. Photo times use the same form: they hold the camera's
    // wall clock, and the offset is kept in a separate field.
    time.setTimeSpec(Qt::UTC);
    return time;
}

// A macro rather than a function, because QVERIFY2 leaves the enclosing function on failure and
// that has to be the test itself. It calls the member putMovie, so it works only inside the test
// class. The trailing underscore keeps error_ apart from a caller's own error variable.
#define PUT_MOVIE(name, spec)                                                                                    \
    do {                                                                                                           \
        QString error_;                                                                                            \
        QVERIFY2(putMovie(name, spec, &error_), qPrintable(error_));                                                \
    } while (false)

// The default size equals the 160 x 120 frame of the generated movies, so a photo made without
// arguments has the movie's shape. No capture time or orientation is set here; tests that need
// them fill them in afterwards.
PhotoCaptureInfo photoFacts(const QByteArray &identifier = {}, QSize size = QSize(160, 120))
{
    PhotoCaptureInfo info;
    info.contentIdentifier = QString::fromLatin1(identifier);
    info.pixelSize = size;
    return info;
}

} // namespace

class TestSameNamePairing : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the run; init() empties it, so no test may count on files from an
    // earlier one.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // False means that either the movie could not be built or the file could not be written. The
    // write step does not touch error, so the message can be empty in the second case.
    bool putMovie(const QString &name, const MovieSpec &spec, QString *error)
    {
        const QByteArray bytes = movie(spec, error);
        return !bytes.isEmpty() && writeFile(path(name), bytes);
    }

private slots:
    void init()
    {
        // Several tests switch pairing off and do not switch it back, also when a check fails
        // halfway. Without this line the next test would inherit the off state.
        setSameNamePairingEnabled(true);
        QDir dir(m_dir.path());
        // The list is complete before the first removal, so a link is still removed after its
        // target has gone. Hidden files must be included because one test writes .hidden.MOV.
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(name);
        QVERIFY(writeFile(path("IMG_1.JPG"), jpeg()));
    }

    void similarity_data()
    {
        QTest::addColumn<PhotoCaptureInfo>("photo");
        QTest::addColumn<QuickTimeMovieInfo>("movie");
        QTest::addColumn<bool>("similar");

        // The baseline: a 4:3 photo taken at 10:00:00 +02:00 and a 3 s 4:3 movie created at 08:00:00 UTC.
        using PhotoEdit = std::function<void(PhotoCaptureInfo &)>;
        using MovieEdit = std::function<void(QuickTimeMovieInfo &)>;
        // Adds one row built from a fresh copy of the baseline, so edits never carry over into
        // another row. An empty edit, written {}, leaves its side at the baseline; a row therefore
        // differs from a matching pair only in what it names.
        auto add = [](const char *name, const PhotoEdit &photoEdit, const MovieEdit &movieEdit, bool similar) {
            PhotoCaptureInfo photo;
            photo.pixelSize = QSize(4032, 3024);
            photo.captureTime = utc("2024-05-01 10:00:00");
            photo.utcOffsetSeconds = 7200;
            photo.hasUtcOffset = true;
            QuickTimeMovieInfo movie;
            movie.found = true;
            movie.durationMs = 3000;
            movie.videoPixelSize = QSize(1440, 1080);
            movie.videoTrackCount = 1;
            movie.audioTrackCount = 1;
            movie.creationTime = utc("2024-05-01 08:00:00");
            if (photoEdit)
                photoEdit(photo);
            if (movieEdit)
                movieEdit(movie);
            QTest::newRow(name) << photo << movie << similar;
        };
        // INT_MIN stands for "no offset", since 0 is a valid one (UTC). An empty time string gives
        // an invalid QDateTime, which is how a photo without a capture time is expressed.
        auto photoAt = [](const char *time, int offset = INT_MIN) {
            return [time, offset](PhotoCaptureInfo &p) {
                p.captureTime = time[0] ? utc(time) : QDateTime();
                p.hasUtcOffset = offset != INT_MIN;
                p.utcOffsetSeconds = p.hasUtcOffset ? offset : 0;
            };
        };
        auto movieAt = [](const char *time) {
            return [time](QuickTimeMovieInfo &m) { m.creationTime = time[0] ? utc(time) : QDateTime(); };
        };
        auto noTimes = [](QuickTimeMovieInfo &m) { m.creationTime = QDateTime(); };
        // Clears the capture time and, through the default argument, the offset too.
        const PhotoEdit noPhotoTime = photoAt("");

        // 10:00:02 at +02:00 is 08:00:02 UTC, 2 s after the movie's 08:00:00.
        add("4:3 pair, 2 s apart", photoAt("2024-05-01 10:00:02", 7200), {}, true);
        add("6 s movie", {}, [](QuickTimeMovieInfo &m) { m.durationMs = 6000; }, false);
        // The upper limit is inclusive: 5000 ms passes and 5001 ms does not. At the lower end 1 ms
        // is enough, while -1, an unknown duration, is refused.
        add("5000 ms movie", {}, [](QuickTimeMovieInfo &m) { m.durationMs = 5000; }, true);
        add("5001 ms movie", {}, [](QuickTimeMovieInfo &m) { m.durationMs = 5001; }, false);
        add("1 ms movie", {}, [](QuickTimeMovieInfo &m) { m.durationMs = 1; }, true);
        add("no duration", {}, [](QuickTimeMovieInfo &m) { m.durationMs = -1; }, false);
        // At most one audio track is accepted and none is fine. For video the rule is the other
        // way round: at least one track is needed and a second does no harm.
        add("two audio tracks", {}, [](QuickTimeMovieInfo &m) { m.audioTrackCount = 2; }, false);
        add("no audio track", {}, [](QuickTimeMovieInfo &m) { m.audioTrackCount = 0; }, true);
        add("chapters", {}, [](QuickTimeMovieInfo &m) { m.hasChapters = true; }, false);
        add("no video track", {}, [](QuickTimeMovieInfo &m) { m.videoTrackCount = 0; }, false);
        add("two video tracks", {}, [](QuickTimeMovieInfo &m) { m.videoTrackCount = 2; }, true);

        // Removes the times along with setting the orientation, so that shape alone decides.
        // Orientation 6 or 8 shows the 4032 x 3024 photo as 3024 x 4032, aspect 0.75; a 1920 x
        // 1440 movie turned by 90 or 270 degrees is 1440 x 1920, also 0.75. Unrotated it stays at
        // 1.33 and fails.
        auto portrait = [](int orientation) {
            return [orientation](PhotoCaptureInfo &p) {
                p.orientation = orientation;
                p.captureTime = QDateTime();
                p.hasUtcOffset = false;
            };
        };
        auto movieShape = [](QSize size, int rotation, bool times) {
            return [size, rotation, times](QuickTimeMovieInfo &m) {
                m.videoPixelSize = size;
                m.rotationDegrees = rotation;
                if (!times)
                    m.creationTime = QDateTime();
            };
        };
        auto photoShape = [](QSize size, bool times) {
            return [size, times](PhotoCaptureInfo &p) {
                p.pixelSize = size;
                if (!times)
                    p.captureTime = QDateTime();
            };
        };
        add("portrait: orientation 6, rotation 90", portrait(6), movieShape(QSize(1920, 1440), 90, false), true);
        add("portrait: orientation 8, rotation 270", portrait(8), movieShape(QSize(1920, 1440), 270, false), true);
        add("portrait photo, landscape movie", portrait(6), movieShape(QSize(1920, 1440), 0, false), false);
        // Close times loosen the shape rule. 16:9 against 4:3 is a factor of 1.33 and 3:2 against
        // a square is 1.5, and both pass; 21:9 against 4:3 is 1.75 and fails, as does a landscape
        // photo with a portrait movie. Without times, the same 16:9 movie is refused.
        add("16:9 movie, times close", {}, movieShape(QSize(1920, 1080), 0, true), true);
        add("16:9 movie, no times", noPhotoTime, movieShape(QSize(1920, 1080), 0, false), false);
        add("square photo, 3:2 movie", photoShape(QSize(3000, 3000), true), movieShape(QSize(1500, 1000), 0, true),
            true);
        add("landscape photo, portrait movie", {}, movieShape(QSize(1080, 1920), 0, true), false);
        add("21:9 movie, times close", {}, movieShape(QSize(2520, 1080), 0, true), false);
        // Without times the aspects may differ by about 2 percent: 1019 / 1000 is inside the limit
        // and 1021 / 1000 outside. The photo keeps its UTC offset in these rows; an offset without
        // a capture time does not count as a time.
        add("aspects 1.019 apart", photoShape(QSize(1019, 1000), false), movieShape(QSize(1000, 1000), 0, false), true);
        add("aspects 1.021 apart", photoShape(QSize(1021, 1000), false), movieShape(QSize(1000, 1000), 0, false),
            false);
        add("no photo size", photoShape(QSize(-1, -1), false), noTimes, false);
        add("no video size", noPhotoTime, movieShape(QSize(-1, -1), 0, false), false);

        // With no offset in the photo, some zone has to bring the two times within the limit. At
        // +02:00, 10:00:00 is 08:00:00 UTC, 5 s from the movie; in the next row the best zone
        // still leaves 15 s.
        add("no offset, zone +02:00 gives 5 s", photoAt("2024-05-01 10:00:00"), movieAt("2024-05-01 08:00:05"), true);
        add("no offset, 15 s from any zone", photoAt("2024-05-01 10:00:00"), movieAt("2024-05-01 08:00:15"), false);
        // With a known offset only that zone counts, and the limit of 10 s is inclusive.
        add("offset +02:00, 11 s", {}, movieAt("2024-05-01 08:00:11"), false);
        add("offset +02:00, 10 s", {}, movieAt("2024-05-01 08:00:10"), true);
        add("offset -05:30", photoAt("2024-05-01 10:00:00", -19800), movieAt("2024-05-01 15:30:00"), true);
        // Midnight on 2 May at +14:00 is 10:00:00 UTC on 1 May, so a movie at 10:00:10 is just
        // within 10 s. The next row lies 11 s beyond the same zone. The range is symmetric: -14:00
        // is tried as well.
        add("no offset, zone +14:00", photoAt("2024-05-02 00:00:00"), movieAt("2024-05-01 10:00:10"), true);
        add("no offset, beyond +14:00", photoAt("2024-05-02 00:00:00"), movieAt("2024-05-01 09:59:49"), false);
        add("no offset, zone -14:00", photoAt("2024-05-01 10:00:00"), movieAt("2024-05-02 00:00:00"), true);
        add("no offset, zone +05:30", photoAt("2024-05-01 10:00:00"), movieAt("2024-05-01 04:30:08"), true);
        // Half-hour zones are tried but quarter-hour ones are not. For a movie at 04:15:00 the
        // nearest candidates, +05:30 and +06:00, give 04:30 and 04:00, both 15 minutes off.
        add("no offset, +05:45 is no zone", photoAt("2024-05-01 10:00:00"), movieAt("2024-05-01 04:15:00"), false);
        // A time on just one side refuses the pair although the shapes agree; with no time on
        // either side the shape is enough.
        add("photo time only", {}, noTimes, false);
        add("movie time only", noPhotoTime, {}, false);
        add("no times, aspects agree", noPhotoTime, noTimes, true);
    }

    void similarity()
    {
        QFETCH(PhotoCaptureInfo, photo);
        QFETCH(QuickTimeMovieInfo, movie);
        QFETCH(bool, similar);
        QCOMPARE(similarToPhoto(photo, movie), similar);
    }

    void switchIsProcessWide()
    {
        QVERIFY(sameNamePairingEnabled());
        setSameNamePairingEnabled(false);
        QVERIFY(!sameNamePairingEnabled());
        setSameNamePairingEnabled(true);
        QVERIFY(sameNamePairingEnabled());
    }

    // Reads a generated movie back with the production reader. The pairing tests rely on this: a
    // refused pair says something about the rules only if the movie really carries the identifier,
    // tracks and chapters it was given.
    void movieFixturesCarryTheirFacts()
    {
        MovieSpec spec;
        spec.contentIdentifier = idX;
        spec.creationTime = utc("2024-05-01 08:00:00");
        spec.rotation = 90;
        spec.audioTracks = 2;
        spec.chapters = true;
        PUT_MOVIE("facts.mov", spec);
        QFile file(path("facts.mov"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QuickTimeMovieInfo info = readQuickTimeMovieInfo(&file, {}, 0, -1);
        QVERIFY(info.found);
        QCOMPARE(info.contentIdentifier, QString::fromLatin1(idX));
        QCOMPARE(info.creationTime, spec.creationTime);
        QCOMPARE(info.rotationDegrees, 90);
        // The size is reported before rotation, so the 90 degree turn does not swap it to 120 x
        // 160. Code that compares shapes has to apply rotationDegrees itself.
        QCOMPARE(info.videoPixelSize, QSize(160, 120));
        // The duration was left at the fixture's default of about 3 s; the tolerance means tests
        // near a limit should not rely on exact milliseconds.
        QVERIFY(qAbs(info.durationMs - 3000) <= 100);
        QCOMPARE(info.videoTrackCount, 1);
        QCOMPARE(info.audioTrackCount, 2);
        QVERIFY(info.hasChapters);
        QVERIFY(verifyVideoBoxRange(&file, 0, file.size(), file.size(), false, {}));
    }

    // Photo and movie share both the name and the identifier. The identifier takes precedence, so
    // pairedByFileName stays false, and the video is a whole separate file: its offset is 0 and
    // its size is the file size.
    void identifierPair()
    {
        MovieSpec spec;
        spec.contentIdentifier = idX;
        PUT_MOVIE("IMG_1.MOV", spec);
        const MotionPhotoInfo info = findPairedVideo(path("IMG_1.JPG"), photoFacts(idX), {});
        QCOMPARE(info.pairedVideoPath, QFileInfo(path("IMG_1.MOV")).absoluteFilePath());
        QCOMPARE(info.contentIdentifier, QString::fromLatin1(idX));
        QVERIFY(!info.pairedByFileName);
        QCOMPARE(info.videoSize, QFileInfo(path("IMG_1.MOV")).size());
        QCOMPARE(info.photoSize, QFileInfo(path("IMG_1.JPG")).size());
        QCOMPARE(info.pairedVideoModifiedMs, QFileInfo(path("IMG_1.MOV")).lastModified().toMSecsSinceEpoch());
        QCOMPARE(info.videoOffset, 0);
        QCOMPARE(info.presentationTimestampUs, -1);
        QCOMPARE(info.kind(), MotionPhotoInfo::Kind::Paired);

        // The identifier decides even with the switch off.
        setSameNamePairingEnabled(false);
        QCOMPARE(findPairedVideo(path("IMG_1.JPG"), photoFacts(idX), {}).pairedVideoPath, info.pairedVideoPath);
    }

    // The movie with the photo's own name carries a different identifier, so it is passed over and
    // the folder is searched. IMG_9.MOV matches although its name does not; other.mp4 has no
    // identifier and is no candidate.
    void folderStepFindsARenamedMovie()
    {
        MovieSpec x;
        x.contentIdentifier = idX;
        MovieSpec y;
        y.contentIdentifier = idY;
        PUT_MOVIE("IMG_1.MOV", y);
        PUT_MOVIE("IMG_9.MOV", x);
        PUT_MOVIE("other.mp4", MovieSpec());
        const MotionPhotoInfo info = findPairedVideo(path("IMG_1.JPG"), photoFacts(idX), {});
        QCOMPARE(info.pairedVideoPath, QFileInfo(path("IMG_9.MOV")).absoluteFilePath());
        QCOMPARE(info.contentIdentifier, QString::fromLatin1(idX));

        // A second video with the identifier makes the pairing ambiguous.
        PUT_MOVIE("IMG_8.mp4", x);
        QVERIFY(!findPairedVideo(path("IMG_1.JPG"), photoFacts(idX), {}).hasMotionVideo());
    }

    // The movie behind both names carries the photo's identifier, and IMG_7.MOV has a visible name
    // with a movie suffix, but it is a link. No pair is expected.
    void folderStepSkipsLinksAndHiddenFiles()
    {
        MovieSpec x;
        x.contentIdentifier = idX;
        PUT_MOVIE(".hidden.MOV", x);
        QVERIFY(QFile::link(path(".hidden.MOV"), path("IMG_7.MOV")));
        QVERIFY(!findPairedVideo(path("IMG_1.JPG"), photoFacts(idX), {}).hasMotionVideo());
    }

    // An identifier on just one side must also block the fallback to the file name. These movies
    // have the photo's name and shape and the switch is on, so with both identifiers empty they
    // would pair.
    void identifiersMustAgree_data()
    {
        QTest::addColumn<QByteArray>("photoId");
        QTest::addColumn<QByteArray>("movieId");
        QTest::newRow("photo identifier, movie none") << idX << QByteArray();
        QTest::newRow("movie identifier, photo none") << QByteArray() << idX;
        QTest::newRow("different identifiers") << idX << idY;
    }

    void identifiersMustAgree()
    {
        QFETCH(QByteArray, photoId);
        QFETCH(QByteArray, movieId);
        MovieSpec spec;
        spec.contentIdentifier = movieId;
        PUT_MOVIE("IMG_1.mov", spec);
        QVERIFY(!findPairedVideo(path("IMG_1.JPG"), photoFacts(photoId), {}).hasMotionVideo());
    }

    // Runs the rules of similarity() again through real files. The refused rows have the same base
    // name and no identifiers, so the refusal comes from the facts read out of the movie.
    void similarityPairs_data()
    {
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<int>("audioTracks");
        QTest::addColumn<bool>("chapters");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("photoSize");
        QTest::addColumn<bool>("withTimes");
        QTest::addColumn<bool>("paired");
        QTest::newRow("3 s, same shape") << 3000 << 1 << false << 0 << 1 << QSize(160, 120) << false << true;
        QTest::newRow("3 s, times 2 s apart") << 3000 << 1 << false << 0 << 1 << QSize(160, 120) << true << true;
        QTest::newRow("6 s") << 6000 << 0 << false << 0 << 1 << QSize(160, 120) << false << false;
        QTest::newRow("two audio tracks") << 3000 << 2 << false << 0 << 1 << QSize(160, 120) << false << false;
        QTest::newRow("chapters") << 3000 << 0 << true << 0 << 1 << QSize(160, 120) << false << false;
        // A 120 x 90 photo with orientation 6 is shown as 90 x 120, and the 160 x 120 movie turned
        // by 90 degrees as 120 x 160: both 0.75. Without the rotation the movie stays at 1.33.
        QTest::newRow("portrait, rotation 90") << 3000 << 0 << false << 90 << 6 << QSize(120, 90) << false << true;
        QTest::newRow("portrait, unrotated") << 3000 << 0 << false << 0 << 6 << QSize(120, 90) << false << false;
    }

    void similarityPairs()
    {
        QFETCH(int, durationMs);
        QFETCH(int, audioTracks);
        QFETCH(bool, chapters);
        QFETCH(int, rotation);
        QFETCH(int, orientation);
        QFETCH(QSize, photoSize);
        QFETCH(bool, withTimes);
        QFETCH(bool, paired);
        MovieSpec spec;
        spec.durationMs = durationMs;
        spec.audioTracks = audioTracks;
        spec.chapters = chapters;
        spec.rotation = rotation;
        PhotoCaptureInfo photo = photoFacts({}, photoSize);
        photo.orientation = orientation;
        if (withTimes) {
            spec.creationTime = utc("2024-05-01 08:00:00");
            photo.captureTime = utc("2024-05-01 10:00:02");
            photo.utcOffsetSeconds = 7200;
            photo.hasUtcOffset = true;
        }
        // The mixed-case suffix also checks that suffixes are matched without regard to case.
        PUT_MOVIE("IMG_1.Mov", spec);
        const MotionPhotoInfo info = findPairedVideo(path("IMG_1.JPG"), photo, {});
        QCOMPARE(info.hasMotionVideo(), paired);
        if (paired) {
            QCOMPARE(info.pairedVideoPath, QFileInfo(path("IMG_1.Mov")).absoluteFilePath());
            QVERIFY(info.pairedByFileName);
            QVERIFY(info.contentIdentifier.isEmpty());
            // A pair found by name depends on the switch, unlike one found by identifier.
            setSameNamePairingEnabled(false);
            QVERIFY(!findPairedVideo(path("IMG_1.JPG"), photo, {}).hasMotionVideo());
        }
    }

    // With both suffixes present the .MOV file wins over the .mp4 file, although the .mp4 was
    // written first.
    void suffixOrderAndPhotoSuffixes()
    {
        PUT_MOVIE("IMG_1.mp4", MovieSpec());
        PUT_MOVIE("IMG_1.MOV", MovieSpec());
        QCOMPARE(findPairedVideo(path("IMG_1.JPG"), photoFacts(), {}).pairedVideoPath,
                 QFileInfo(path("IMG_1.MOV")).absoluteFilePath());

        for (const char *name : {"IMG_1.png", "IMG_1.tif", "IMG_1.livp"}) {
            // The content is not an image at all: the suffix and the facts passed in decide
            // whether a photo may have a movie. That is why the accepted suffixes below work with
            // the same dummy byte.
            QVERIFY(writeFile(path(name), "x"));
            QVERIFY2(!findPairedVideo(path(name), photoFacts(), {}).hasMotionVideo(), name);
        }
        for (const char *name : {"IMG_1.jpeg", "IMG_1.HEIC", "IMG_1.heif"}) {
            QVERIFY(writeFile(path(name), "x"));
            QVERIFY2(findPairedVideo(path(name), photoFacts(), {}).hasMotionVideo(), name);
        }
        // The movies are still in place, so only the cancelled flag can explain the empty result.
        const CancelFlag cancelled = makeCancelFlag();
        cancel(cancelled);
        QVERIFY(!findPairedVideo(path("IMG_1.JPG"), photoFacts(), cancelled).hasMotionVideo());
    }

    void brokenMovieIsPassedOver()
    {
        QString error;
        const QByteArray bytes = movie(MovieSpec(), &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        QVERIFY(writeFile(path("IMG_1.mov"), bytes + QByteArray(3, '\0'))); // trailing bytes: does not verify
        QVERIFY(!findPairedVideo(path("IMG_1.JPG"), photoFacts(), {}).hasMotionVideo());
        // On a case-sensitive file system this file stands beside the damaged IMG_1.mov, and the
        // search must go on to it instead of giving up at the first bad candidate.
        QVERIFY(writeFile(path("IMG_1.MOV"), bytes));
        QCOMPARE(findPairedVideo(path("IMG_1.JPG"), photoFacts(), {}).pairedVideoPath,
                 QFileInfo(path("IMG_1.MOV")).absoluteFilePath());
    }

    void folderStepLimits_data()
    {
        QTest::addColumn<int>("decoyVideos");
        QTest::addColumn<int>("otherFiles");
        QTest::addColumn<bool>("paired");
        // Entries: the photo, the movie, decoys and other files.
        QTest::newRow("256 videos opened") << 255 << 0 << true;
        // 256 decoys and renamed.MOV make 257 videos. No pair is expected even though the right
        // movie is there; a search that merely stopped after 256 files could find it or miss it
        // depending on the folder order.
        QTest::newRow("257 videos to open") << 256 << 0 << false;
        // 4094 text files plus IMG_1.JPG and renamed.MOV are 4096 entries, so files that are not
        // videos count towards this limit as well.
        QTest::newRow("4096 entries") << 0 << 4094 << true;
        QTest::newRow("4097 entries") << 0 << 4095 << false;
    }

    void folderStepLimits()
    {
        QFETCH(int, decoyVideos);
        QFETCH(int, otherFiles);
        QFETCH(bool, paired);
        MovieSpec x;
        x.contentIdentifier = idX;
        PUT_MOVIE("renamed.MOV", x);
        // The decoys are empty files with a video suffix: they use up the budget of videos to open
        // but can never match.
        for (int i = 0; i < decoyVideos; ++i)
            QVERIFY(writeFile(path(QStringLiteral("decoy%1.mp4").arg(i)), QByteArray()));
        for (int i = 0; i < otherFiles; ++i)
            QVERIFY(writeFile(path(QStringLiteral("other%1.txt").arg(i)), QByteArray()));
        QCOMPARE(findPairedVideo(path("IMG_1.JPG"), photoFacts(idX), {}).hasMotionVideo(), paired);
    }
};

// The tests need no window system, so a core application is enough. The moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSameNamePairing)
#include "tst_samenamepairing.moc"
