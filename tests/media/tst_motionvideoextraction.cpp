/*
 * Checks that the movie inside or beside a motion photo is extracted byte for byte, and that a
 * refused or interrupted extraction leaves the target and its folder as they were. A test builds
 * photo and movie files from fixtures, calls probeMotionPhoto to get a MotionPhotoInfo, and hands
 * that record to extractMotionPhotoVideo. Failure tests alter the request, the source or the
 * moment of the copy, then go through expectFailure. The midCopy hook takes its orders from two
 * file-level variables, which must be set before extraction starts; init clears them, the hook and
 * the temporary folder before a test row runs.
 */
#include "media/livparchive.h"
#include "media/motionphoto.h"
#include "media/motionvideoextraction.h"
#include "media/samenamepairing.h"

#include "support/boxwriter.h"
#include "support/motionfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace motionfixtures;

namespace {

// An empty identifier gives a movie without a content identifier, so such a movie can pair with a
// photo only by file name.
MovieSpec spec(const QByteArray &format, const QByteArray &identifier = {}, int durationMs = 3000)
{
    MovieSpec movieSpec;
    movieSpec.format = format;
    movieSpec.contentIdentifier = identifier;
    movieSpec.durationMs = durationMs;
    return movieSpec;
}

// A structurally complete movie of 3 MiB (ftyp, moov, a large mdat) shaped like the fixture photos.
QByteArray bigMovie()
{
    const QByteArray head
        = boxwriter::ftyp() + boxwriter::moov(600, 1800, {boxwriter::MovieTrack{"vide", 160, 120, 0}});
    // The payload has to be larger than one copy chunk: midCopy ignores a call with zero bytes
    // copied, so it needs a later call while the copy is still under way.
    return head + boxwriter::box("mdat", QByteArray(3 * 1024 * 1024, 'm'));
}

// What the chunk hook does in the middle of a copy.
CancelFlag cancelDuringCopy;
// An empty path means that no file is touched. This and the cancel flag are globals because the
// hook is a plain function that receives nothing but the byte count.
QString touchDuringCopy;
void midCopy(qint64 copied)
{
    // Acting only after some bytes are copied puts the change behind the checks made before the
    // copy starts.
    if (copied == 0)
        return;
    if (cancelDuringCopy)
        cancel(cancelDuringCopy);
    // The shift is added to the file's current time, so two calls move it by 14 seconds. Whole
    // seconds stay visible on file systems with coarse timestamps.
    if (!touchDuringCopy.isEmpty())
        setModified(touchDuringCopy, QFileInfo(touchDuringCopy).lastModified().addSecs(7));
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name. The rows share one
// temporary folder and a few process-wide settings, so init has to restore both.
class TestMotionVideoExtraction : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Hidden and system entries are included so that a leftover temporary folder with a dot name,
    // or a dangling link, would show up. Sorting by name makes two listings comparable. An empty
    // argument means the test folder itself.
    QStringList folderEntries(const QString &folder = QString()) const
    {
        return QDir(folder.isEmpty() ? m_dir.path() : folder)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    }

    // Extracts and expects failure with `text`, the target left as it was.
    void expectFailure(const QString &photo, const MotionPhotoInfo &info, const QString &target, const QString &text,
                       const CancelFlag &flag = {})
    {
        // Existence is recorded apart from the content, since an absent target and an empty one
        // could read the same.
        const bool existed = QFileInfo::exists(target);
        const QByteArray before = readFile(target);
        const QStringList entries = folderEntries(QFileInfo(target).absolutePath());
        // The old text must be replaced by the failure message, neither kept nor extended.
        QString error = QStringLiteral("stale");
        QVERIFY(!extractMotionPhotoVideo(photo, info, target, flag, &error));
        QCOMPARE(error, text);
        QCOMPARE(QFileInfo::exists(target), existed);
        QCOMPARE(readFile(target), before);
        QCOMPARE(folderEntries(QFileInfo(target).absolutePath()), entries);
        // The error pointer is optional. The cause of the failure must still hold for this second
        // call, so callers leave the flag, hook and altered files in place. A failed check in here
        // returns only from this helper, and the calling slot goes on.
        QVERIFY(!extractMotionPhotoVideo(photo, info, target, flag, nullptr));
    }

private slots:
    // Runs before each row of a data-driven slot, not just once per slot.
    void init()
    {
        setSameNamePairingEnabled(true);
        // The hook outlives the test that installed it; left in place it would act on copies made
        // by later tests.
        setMotionExtractionHookForTesting(nullptr);
        cancelDuringCopy.reset();
        touchDuringCopy.clear();
        QDir dir(m_dir.path());
        // Removes the folder itself too, so it has to be created again under the same path.
        // Symbolic links are deleted as links and not followed, which matters for the link that
        // points back to this folder.
        dir.removeRecursively();
        QVERIFY(dir.mkpath(m_dir.path()));
    }

    void embeddedAndPairedVideosAreByteExact_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("SEF trailer") << "sef";
        QTest::newRow("Motion Photo XMP") << "xmp";
        QTest::newRow("LIVE_ trailer") << "live";
        QTest::newRow("same-name pair") << "pair";
        QTest::newRow("identifier pair") << "identifier";
    }

    // Builds one of five layouts, probes it, and extracts twice: first to a new target, then over
    // an existing one. The three embedded layouts must yield the MP4 bytes, the two pairs the MOV
    // bytes.
    void embeddedAndPairedVideosAreByteExact()
    {
        QFETCH(QString, kind);
        MAKE_MOVIE(mp4, spec("mp4"));
        // Only the identifier row gives the movie an identifier; in the same-name row neither side
        // has one and the base name alone makes the pair.
        MAKE_MOVIE(mov, spec("mov", kind == QLatin1String("identifier") ? idX : QByteArray()));
        QByteArray expected = mp4;
        if (kind == QLatin1String("sef")) {
            QVERIFY(writeFile(path("photo.jpg"), sefMotionPhoto(jpeg(), mp4)));
        } else if (kind == QLatin1String("xmp")) {
            // The XMP names the movie's length and 8 bytes of padding, so the movie ends 8 bytes
            // before the end of the file. The zeros must not appear in the output.
            QVERIFY(writeFile(path("photo.jpg"), jpeg(PhotoSpec(), motionPhotoXmpSegment(mp4.size(), 8)) + mp4
                                                     + QByteArray(8, '\0')));
        } else if (kind == QLatin1String("live")) {
            QVERIFY(writeFile(path("photo.jpg"), jpeg() + mp4 + liveTrailerFor(mp4.size())));
        } else {
            PhotoSpec photo;
            if (kind == QLatin1String("identifier"))
                photo.contentIdentifier = idX;
            QVERIFY(writeFile(path("photo.jpg"), jpeg(photo)));
            // The suffix is in upper case while the photo's is in lower case; the shared base name
            // is what links the two.
            QVERIFY(writeFile(path("photo.MOV"), mov));
            expected = mov;
        }
        const MotionPhotoInfo info = probeMotionPhoto(path("photo.jpg"), {});
        QVERIFY(info.hasMotionVideo());
        // The suffix comes from the probe's result, so the target's name follows the kind of movie
        // that was found.
        const QString target = path(QStringLiteral("out.") + motionPhotoVideoSuffix(info));
        QString error = QStringLiteral("stale");
        QVERIFY2(extractMotionPhotoVideo(path("photo.jpg"), info, target, {}, &error), qPrintable(error));
        // Success clears the old text to a null string, which is stricter than an empty one.
        QVERIFY(error.isNull());
        QCOMPARE(readFile(target), expected);

        // An existing target is replaced as a whole.
        QVERIFY(writeFile(target, "old content"));
        // Also covers success without an error pointer.
        QVERIFY(extractMotionPhotoVideo(path("photo.jpg"), info, target, {}, nullptr));
        QCOMPARE(readFile(target), expected);
    }

    // Crosses the two storage methods with a new and an existing target, because an existing
    // target is written by copying and a new one can be reached by a rename.
    void livpMovie_data()
    {
        QTest::addColumn<bool>("deflated");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("stored, new target") << false << false;
        QTest::newRow("stored, existing target") << false << true;
        QTest::newRow("deflated, new target") << true << false;
        QTest::newRow("deflated, existing target") << true << true;
    }

    void livpMovie()
    {
        QFETCH(bool, deflated);
        QFETCH(bool, targetExists);
        MAKE_MOVIE(mov, spec("mov", idX));
        PhotoSpec cover;
        // Photo and movie must carry the same identifier; a mismatch is an error of its own,
        // tested in livpFailuresLeaveNothingBehind.
        cover.contentIdentifier = idX;
        LivpSpec livp;
        livp.photo = jpeg(cover);
        livp.movie = mov;
        livp.deflateMovie = deflated;
        QVERIFY(writeFile(path("IMG.livp"), motionfixtures::livp(livp)));
        const MotionPhotoInfo info = probeMotionPhoto(path("IMG.livp"), {});
        QCOMPARE(info.kind(), MotionPhotoInfo::Kind::Livp);

        // A folder of its own keeps the archive out of the listing, so the movie must be the
        // single entry after extraction.
        QVERIFY(QDir(m_dir.path()).mkpath("out"));
        const QString target = path("out/movie.mov");
        if (targetExists)
            QVERIFY(writeFile(target, "old"));
        QString error;
        QVERIFY2(extractMotionPhotoVideo(path("IMG.livp"), info, target, {}, &error), qPrintable(error));
        QCOMPARE(readFile(target), mov);
        // The temporary folder beside the target is gone, and the movie has an ordinary file's permissions.
        QCOMPARE(folderEntries(path("out")), QStringList{"movie.mov"});
        // Comparing with a file written by the same process takes the current umask into account,
        // where a fixed mode would not.
        QVERIFY(writeFile(path("reference"), "x"));
        QCOMPARE(QFileInfo(target).permissions(), QFileInfo(path("reference")).permissions());
    }

    // Covers three failures: identifiers that differ, a payload that is no movie, and a target
    // folder that does not exist. In the last case both listings in expectFailure are empty.
    void livpFailuresLeaveNothingBehind()
    {
        MAKE_MOVIE(mov, spec("mov", idY));
        PhotoSpec cover;
        cover.contentIdentifier = idX;
        LivpSpec livp;
        livp.photo = jpeg(cover);
        livp.movie = mov;
        livp.deflateMovie = true; // a deflated movie is checked only when it is extracted
        QVERIFY(writeFile(path("IMG.livp"), motionfixtures::livp(livp)));
        const MotionPhotoInfo info = probeMotionPhoto(path("IMG.livp"), {});
        // The probe still reports a LIVP here, so the mismatch has to be found during extraction.
        QCOMPARE(info.kind(), MotionPhotoInfo::Kind::Livp);
        expectFailure(path("IMG.livp"), info, path("movie.mov"), "LIVP photo and movie identifiers do not match");

        // A deflated movie that is no movie at all.
        livp.movie = QByteArray(5000, 'z');
        QVERIFY(writeFile(path("junk.livp"), motionfixtures::livp(livp)));
        const MotionPhotoInfo junk = probeMotionPhoto(path("junk.livp"), {});
        QCOMPARE(junk.kind(), MotionPhotoInfo::Kind::Livp);
        expectFailure(path("junk.livp"), junk, path("movie.mov"), "Invalid LIVP movie");

        // The target's folder cannot take a temporary folder.
        expectFailure(path("IMG.livp"), info, path("missing/movie.mov"), "Cannot create LIVP temporary directory");
    }

    // The photo, and for a pair also its movie, must be recognised as a source under another path,
    // so comparing path strings is not enough.
    void refusesToOverwriteItsSources()
    {
        MAKE_MOVIE(mov, spec("mov"));
        MAKE_MOVIE(mp4, spec("mp4"));
        QVERIFY(writeFile(path("IMG_1.jpg"), jpeg()));
        QVERIFY(writeFile(path("IMG_1.MOV"), mov));
        QVERIFY(writeFile(path("IMG_2.jpg"), sefMotionPhoto(jpeg(), mp4)));
        // The link points to the folder that contains it, so link/IMG_1.MOV and IMG_1.MOV are one
        // file.
        QVERIFY(QFile::link(m_dir.path(), path("link")));
        const MotionPhotoInfo paired = probeMotionPhoto(path("IMG_1.jpg"), {});
        const MotionPhotoInfo embedded = probeMotionPhoto(path("IMG_2.jpg"), {});
        QCOMPARE(paired.kind(), MotionPhotoInfo::Kind::Paired);
        QCOMPARE(embedded.kind(), MotionPhotoInfo::Kind::Embedded);
        const QString text = QStringLiteral("The original photo cannot be overwritten");
        expectFailure(path("IMG_1.jpg"), paired, path("IMG_1.jpg"), text);
        expectFailure(path("IMG_1.jpg"), paired, path("IMG_1.MOV"), text);
        expectFailure(path("IMG_1.jpg"), paired, path("link/IMG_1.MOV"), text);
        expectFailure(path("IMG_2.jpg"), embedded, path("link/IMG_2.jpg"), text);
        QVERIFY(::symlink(QFile::encodeName(path("IMG_2.jpg")).constData(),
                          QFile::encodeName(path("alias.mp4")).constData())
                == 0);
        // The alias has another name and suffix, yet it resolves to the photo.
        expectFailure(path("IMG_2.jpg"), embedded, path("alias.mp4"), text);
    }

    void refusesInvalidOrCancelledRequests()
    {
        MAKE_MOVIE(mp4, spec("mp4"));
        QVERIFY(writeFile(path("IMG.jpg"), sefMotionPhoto(jpeg(), mp4)));
        const QString text = QStringLiteral("Invalid motion photo or operation cancelled");
        // A default-constructed record describes no motion video and is refused with the same text
        // as a cancelled request.
        expectFailure(path("IMG.jpg"), MotionPhotoInfo(), path("out.mp4"), text);
        const CancelFlag flag = makeCancelFlag();
        // Cancelled before the call, the request is refused up front; a cancel during the copy
        // gives the text "Cancelled" instead.
        cancel(flag);
        expectFailure(path("IMG.jpg"), probeMotionPhoto(path("IMG.jpg"), {}), path("out.mp4"), text, flag);
    }

    void sourcePhotoChanged()
    {
        MAKE_MOVIE(mp4, spec("mp4"));
        QVERIFY(writeFile(path("IMG.jpg"), sefMotionPhoto(jpeg(), mp4)));
        const MotionPhotoInfo info = probeMotionPhoto(path("IMG.jpg"), {});
        // The bytes stay the same; a modification time one second later is enough to make the
        // record stale.
        QVERIFY(setModified(path("IMG.jpg"), QFileInfo(path("IMG.jpg")).lastModified().addSecs(1)));
        expectFailure(path("IMG.jpg"), info, path("out.mp4"), "Source photo changed");

        // Truncated after the probe.
        QVERIFY(writeFile(path("IMG2.jpg"), sefMotionPhoto(jpeg(), mp4)));
        const MotionPhotoInfo second = probeMotionPhoto(path("IMG2.jpg"), {});
        // Cutting 10 bytes makes the size differ from the one that was probed.
        QVERIFY(QFile::resize(path("IMG2.jpg"), QFileInfo(path("IMG2.jpg")).size() - 10));
        expectFailure(path("IMG2.jpg"), second, path("out.mp4"), "Source photo changed");
    }

    void embeddedRangeChanged()
    {
        // The photo keeps its size and time, but the bytes of the range are no longer a movie.
        MAKE_MOVIE(mp4, spec("mp4"));
        qint64 offset = 0;
        QVERIFY(writeFile(path("IMG.jpg"), sefMotionPhoto(jpeg(), mp4, &offset)));
        const MotionPhotoInfo info = probeMotionPhoto(path("IMG.jpg"), {});
        // The time is kept so that it can be put back; otherwise the check for a changed photo
        // would fail first and the range check would not be reached.
        const QDateTime time = QFileInfo(path("IMG.jpg")).lastModified();
        QFile file(path("IMG.jpg"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A box starts with a 4-byte size followed by a 4-byte type, so this replaces the movie's
        // leading ftyp with another type of the same length.
        QVERIFY(file.seek(offset + 4));
        QVERIFY(file.write("moov") == 4);
        // Closing flushes the write, which updates the modification time, so it must come before
        // the time is restored.
        file.close();
        QVERIFY(setModified(path("IMG.jpg"), time));
        expectFailure(path("IMG.jpg"), info, path("out.mp4"), "Invalid or changed motion-photo video range");
    }

    void pairChanged()
    {
        MAKE_MOVIE(first, spec("mov", idX));
        PhotoSpec photo;
        photo.contentIdentifier = idX;
        QVERIFY(writeFile(path("IMG.jpg"), jpeg(photo)));
        QVERIFY(writeFile(path("IMG.MOV"), first));
        const MotionPhotoInfo info = probeMotionPhoto(path("IMG.jpg"), {});
        QCOMPARE(info.kind(), MotionPhotoInfo::Kind::Paired);

        // Replaced by a movie of the same size and identifier, with a newer time.
        QByteArray replacement = first;
        replacement.replace(replacement.size() - 4, 4, "abcd"); // inside the media data
        QVERIFY(writeFile(path("IMG.MOV"), replacement));
        // Counting from the probed time guarantees a difference even if the rewrite falls within
        // the same timestamp tick.
        QVERIFY(setModified(path("IMG.MOV"), QDateTime::fromMSecsSinceEpoch(info.pairedVideoModifiedMs).addSecs(9)));
        expectFailure(path("IMG.jpg"), info, path("out.mov"), QStringLiteral("Live Photo pairing has changed"));

        // The partner disappeared.
        QVERIFY(QFile::remove(path("IMG.MOV")));
        expectFailure(path("IMG.jpg"), info, path("out.mov"), QStringLiteral("Live Photo pairing has changed"));
    }

    void cancelledInTheMiddleOfACopy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("embedded") << "embedded" << "Cancelled";
        QTest::newRow("livp, existing target") << "livp" << "Cancelled";
    }

    // The embedded row and the LIVP row must both stop with "Cancelled" and keep the earlier
    // target content.
    void cancelledInTheMiddleOfACopy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // A movie of a few MiB: several chunks.
        const QByteArray big = bigMovie();
        QString photo;
        if (kind == QLatin1String("embedded")) {
            photo = path("IMG.jpg");
            QVERIFY(writeFile(photo, sefMotionPhoto(jpeg(), big)));
        } else {
            photo = path("IMG.livp");
            LivpSpec livp;
            livp.photo = jpeg();
            livp.movie = big;
            QVERIFY(writeFile(photo, motionfixtures::livp(livp)));
        }
        const MotionPhotoInfo info = probeMotionPhoto(photo, {});
        QVERIFY(info.hasMotionVideo());
        // For the LIVP row an existing target also selects the copy path, where the hook is
        // called.
        QVERIFY(writeFile(path("out.mp4"), "previous"));
        const CancelFlag flag = makeCancelFlag();
        // The hook cancels the very flag that is passed to the extraction below.
        cancelDuringCopy = flag;
        setMotionExtractionHookForTesting(midCopy);
        expectFailure(photo, info, path("out.mp4"), text, flag);
    }

    void sourceChangedDuringCopy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("embedded") << "embedded" << "Source changed or operation cancelled";
        QTest::newRow("paired video") << "paired" << "Source changed or operation cancelled";
        QTest::newRow("livp") << "livp" << "LIVP changed or operation cancelled";
    }

    // The hook moves the source's modification time while bytes are being copied. No cancel flag
    // is passed, so the failure comes from the changed time alone, although the texts mention both
    // causes.
    void sourceChangedDuringCopy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        const QByteArray big = bigMovie();
        QString photo = path("IMG.jpg");
        if (kind == QLatin1String("embedded")) {
            QVERIFY(writeFile(photo, sefMotionPhoto(jpeg(), big)));
            touchDuringCopy = photo;
        } else if (kind == QLatin1String("paired")) {
            QVERIFY(writeFile(photo, jpeg()));
            QVERIFY(writeFile(path("IMG.mov"), big));
            // For a pair the movie is the file being copied, so it is touched and the photo stays
            // as probed.
            touchDuringCopy = path("IMG.mov");
        } else {
            photo = path("IMG.livp");
            LivpSpec livp;
            livp.photo = jpeg();
            livp.movie = big;
            QVERIFY(writeFile(photo, motionfixtures::livp(livp)));
            touchDuringCopy = photo;
            QVERIFY(writeFile(path("out.mp4"), "previous")); // the copy path, not the rename
        }
        const MotionPhotoInfo info = probeMotionPhoto(photo, {});
        QVERIFY(info.hasMotionVideo());
        setMotionExtractionHookForTesting(midCopy);
        expectFailure(photo, info, path("out.mp4"), text);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_MAIN(TestMotionVideoExtraction)
#include "tst_motionvideoextraction.moc"
