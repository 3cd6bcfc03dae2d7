/*
 * Tests the records that describe a loaded image and its motion video, and the conversion of
 * images to sRGB. initTestCase builds small movies by hand and writes the photo, archive and
 * paired files into one temporary folder; the verifyVideo table takes its offsets and sizes from
 * those same bytes, so the two must change together. A second verification test uses real ffmpeg
 * output when the program is present. The colour test works out the expected value of each pixel
 * separately with QColorTransform.
 */
#include "media/mediarecords.h"

#include "support/boxwriter.h"
#include "support/ffmpegfixture.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace boxwriter;

// Test columns carry their values as metatypes, so addColumn and QFETCH need these types declared.
Q_DECLARE_METATYPE(MotionPhotoInfo)
Q_DECLARE_METATYPE(MotionPhotoInfo::Kind)

namespace {

// JPEG start and end markers around a constant filler: 4 + 500 + 2 = 506 bytes, so a movie
// appended to it starts at offset 506. The filler contains no text such as ftyp that could pass
// for a movie.
QByteArray photoBytes()
{
    return QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(500, '\x22') + QByteArray("\xff\xd9", 2);
}

// WriteOnly truncates an existing file, which verifyRealMotionPhoto relies on to shorten its
// photo. The file closes on return, before a caller reads its size. A failed open or a short write
// gives false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The photo entry needs a non-zero size, because a record with an empty one no longer counts as
// Kind::Livp. The 100 and 200 are not measured from archive.livp; its movie range comes from
// videoOffset and videoSize.
LivpArchive livpWithEntries(qint64 archiveSize)
{
    LivpArchive archive;
    archive.size = archiveSize;
    archive.photo.uncompressedSize = 100;
    archive.photo.suffix = QStringLiteral("heic");
    archive.movie.uncompressedSize = 200;
    archive.movie.suffix = QStringLiteral("mov");
    return archive;
}

} // namespace

class TestMediaRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyLoadedImage();
    void motionVideoKind_data();
    void motionVideoKind();
    void recordsCompareEveryField_data();
    void recordsCompareEveryField();
    void verifyVideo_data();
    void verifyVideo();
    void verifyRealMotionPhoto();
    void viewerSrgbImage_data();
    void viewerSrgbImage();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Filled by initTestCase, which Qt Test runs before the data functions, so these can read the
    // sizes of the movies and of the files on disk.
    QTemporaryDir m_dir;
    QByteArray m_movie;
    QByteArray m_bareMovie; // no leading "ftyp"
};

void TestMediaRecords::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_movie = minimalMovie();
    m_bareMovie = box("free", "x") + box("mdat", QByteArray(64, 'm')) + moov(600, 1800, {MovieTrack()});
    const QByteArray photo = photoBytes();
    QVERIFY(writeFile(path("embedded.jpg"), photo + m_movie));
    QVERIFY(writeFile(path("embedded-bare.jpg"), photo + m_bareMovie));
    // 4 + 60 bytes put the movie at offset 64, the videoOffset of the LIVP rows. The tail is 4 +
    // 18 = 22 bytes, a zip end record with zero counts, so the archive lists no entries and the
    // test record has to supply them.
    QVERIFY(writeFile(path("archive.livp"), QByteArray("PK\x03\x04", 4) + QByteArray(60, '\0') + m_bareMovie
                                                + QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')));
    QVERIFY(writeFile(path("paired.mov"), m_bareMovie));
}

void TestMediaRecords::emptyLoadedImage()
{
    const LoadedImage empty;
    QVERIFY(empty.motion == MotionPhotoInfo());
    QVERIFY(!empty.motion.hasMotionVideo());
    QVERIFY(empty.svgData.isEmpty());
    QVERIFY(!empty.pixelCache);
    QVERIFY(empty.image.isNull());
    QVERIFY(empty.scalingSource.isNull());
    QCOMPARE(empty.sourceSize, QSize(-1, -1));
    QVERIFY(!empty.downscaled);
    QVERIFY(!empty.partial);
    QVERIFY(!empty.animated);
    QVERIFY(empty.error.isEmpty());
    QCOMPARE(empty.failureKind, int(LoadedImage::Unspecified));

    const MotionPhotoInfo motion;
    QCOMPARE(motion.photoModifiedMs, qint64(-1));
    QCOMPARE(motion.presentationTimestampUs, qint64(-1));
    QCOMPARE(motion.pairedVideoModifiedMs, qint64(0));
    QCOMPARE(motion.kind(), MotionPhotoInfo::Kind::None);
}

void TestMediaRecords::motionVideoKind_data()
{
    QTest::addColumn<MotionPhotoInfo>("record");
    QTest::addColumn<bool>("hasMotion");
    QTest::addColumn<MotionPhotoInfo::Kind>("kind");

    using Kind = MotionPhotoInfo::Kind;
    const auto make = [](qint64 offset, qint64 size, const QString &paired, bool livp) {
        MotionPhotoInfo info;
        info.videoOffset = offset;
        info.videoSize = size;
        info.pairedVideoPath = paired;
        if (livp)
            info.livp = livpWithEntries(10000);
        return info;
    };
    const QString pairedPath = QStringLiteral("/photos/IMG_0001.MOV");

    // The rows pin down an order of decisions. A size of zero or less means None whatever else is
    // set; two non-empty archive entries give Livp, even with a paired path; a path without them
    // gives Paired; an offset above zero alone gives Embedded. In each row hasMotion is true
    // exactly when kind is not None.
    QTest::newRow("empty") << MotionPhotoInfo() << false << Kind::None;
    QTest::newRow("size 0 with everything else set") << make(100, 0, pairedPath, true) << false << Kind::None;
    QTest::newRow("negative size") << make(100, -5, pairedPath, false) << false << Kind::None;
    QTest::newRow("size without any location") << make(0, 5000, QString(), false) << false << Kind::None;
    QTest::newRow("embedded") << make(4096, 5000, QString(), false) << true << Kind::Embedded;
    QTest::newRow("paired at offset 0") << make(0, 5000, pairedPath, false) << true << Kind::Paired;
    QTest::newRow("LIVP") << make(64, 5000, QString(), true) << true << Kind::Livp;
    QTest::newRow("LIVP wins over a paired path") << make(64, 5000, pairedPath, true) << true << Kind::Livp;
    MotionPhotoInfo oneEntry = make(64, 5000, QString(), true);
    // With one entry emptied the record is no longer Livp and falls back to its offset: 64 makes
    // it Embedded, and 0 in the row after it leaves None. Rows store a copy, so changing oneEntry
    // later does not affect the earlier row.
    oneEntry.livp.photo.uncompressedSize = 0;
    QTest::newRow("LIVP with an empty photo entry is embedded") << oneEntry << true << Kind::Embedded;
    oneEntry.videoOffset = 0;
    QTest::newRow("LIVP with one entry and no offset") << oneEntry << false << Kind::None;
    QTest::newRow("LIVP entries at offset 0") << make(0, 5000, QString(), true) << true << Kind::Livp;
}

void TestMediaRecords::motionVideoKind()
{
    QFETCH(MotionPhotoInfo, record);
    QFETCH(bool, hasMotion);
    QFETCH(MotionPhotoInfo::Kind, kind);
    QCOMPARE(record.hasMotionVideo(), hasMotion);
    QCOMPARE(record.kind(), kind);
}

void TestMediaRecords::recordsCompareEveryField_data()
{
    QTest::addColumn<MotionPhotoInfo>("changed");

    // Each row changes one field of a default record, so a comparison that skips that field finds
    // the two equal and fails the row. A new field needs a row here, or its omission from the
    // comparison goes unnoticed.
    const auto changedBy = [](const std::function<void(MotionPhotoInfo &)> &change) {
        MotionPhotoInfo info;
        change(info);
        return info;
    };
    QTest::newRow("videoOffset") << changedBy([](MotionPhotoInfo &i) { i.videoOffset = 1; });
    QTest::newRow("videoSize") << changedBy([](MotionPhotoInfo &i) { i.videoSize = 1; });
    QTest::newRow("photoSize") << changedBy([](MotionPhotoInfo &i) { i.photoSize = 1; });
    QTest::newRow("photoModifiedMs") << changedBy([](MotionPhotoInfo &i) { i.photoModifiedMs = 1; });
    QTest::newRow("presentationTimestampUs") << changedBy([](MotionPhotoInfo &i) { i.presentationTimestampUs = 1; });
    QTest::newRow("pairedVideoPath") << changedBy([](MotionPhotoInfo &i) { i.pairedVideoPath = QStringLiteral("a"); });
    QTest::newRow("contentIdentifier") << changedBy([](MotionPhotoInfo &i) { i.contentIdentifier = QStringLiteral("a"); });
    QTest::newRow("pairedVideoModifiedMs") << changedBy([](MotionPhotoInfo &i) { i.pairedVideoModifiedMs = 1; });
    QTest::newRow("pairedByFileName") << changedBy([](MotionPhotoInfo &i) { i.pairedByFileName = true; });
    QTest::newRow("livp size") << changedBy([](MotionPhotoInfo &i) { i.livp.size = 1; });
    QTest::newRow("livp movie entry") << changedBy([](MotionPhotoInfo &i) { i.livp.movie.dataOffset = 1; });
}

void TestMediaRecords::recordsCompareEveryField()
{
    QFETCH(MotionPhotoInfo, changed);
    const MotionPhotoInfo copy = changed;
    QVERIFY(copy == changed);
    QVERIFY(changed != MotionPhotoInfo());
    QVERIFY(!(changed == MotionPhotoInfo()));
}

void TestMediaRecords::verifyVideo_data()
{
    QTest::addColumn<MotionPhotoInfo>("record");
    QTest::addColumn<QString>("photoFile");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("expected");

    const qint64 photoSize = photoBytes().size();
    const qint64 embeddedFileSize = photoSize + m_movie.size();
    const qint64 bareFileSize = photoSize + m_bareMovie.size();
    const qint64 archiveSize = QFileInfo(path("archive.livp")).size();

    MotionPhotoInfo embedded;
    embedded.videoOffset = photoSize;
    embedded.videoSize = m_movie.size();
    // For an embedded movie photoSize is the size of the whole file, still plus movie, not the 506
    // bytes of the still alone.
    embedded.photoSize = embeddedFileSize;
    QTest::newRow("embedded") << embedded << "embedded.jpg" << false << true;
    QTest::newRow("embedded, cancelled") << embedded << "embedded.jpg" << true << false;
    QTest::newRow("embedded in a missing file") << embedded << "missing.jpg" << false << false;
    MotionPhotoInfo changed = embedded;
    changed.photoSize = embeddedFileSize + 1;
    QTest::newRow("embedded, photo size changed") << changed << "embedded.jpg" << false << false;
    changed = embedded;
    // The file size still matches, so the refusal has to come from the video range, which now
    // stops one byte before the end of the file.
    changed.videoSize -= 1;
    QTest::newRow("embedded, range one byte short") << changed << "embedded.jpg" << false << false;
    MotionPhotoInfo bare = embedded;
    bare.videoSize = m_bareMovie.size();
    bare.photoSize = bareFileSize;
    // The same movie bytes verify further down as LIVP and as a paired file: of the three kinds,
    // only an embedded movie must start with ftyp.
    QTest::newRow("embedded without ftyp") << bare << "embedded-bare.jpg" << false << false;
    changed = embedded;
    changed.videoSize = 0;
    QTest::newRow("no motion video never verifies") << changed << "embedded.jpg" << false << false;

    MotionPhotoInfo livp;
    livp.videoOffset = 64;
    livp.videoSize = m_bareMovie.size();
    livp.photoSize = archiveSize;
    livp.livp = livpWithEntries(archiveSize);
    QTest::newRow("LIVP movie without ftyp") << livp << "archive.livp" << false << true;
    changed = livp;
    changed.photoSize = archiveSize - 1;
    QTest::newRow("LIVP, archive size changed") << changed << "archive.livp" << false << false;
    changed = livp;
    // The path names an existing file that starts with photo bytes, so treating the record as
    // paired would not find a movie at its start.
    changed.pairedVideoPath = path("embedded.jpg");
    QTest::newRow("LIVP reads the archive, not a paired path") << changed << "archive.livp" << false << true;

    MotionPhotoInfo paired;
    paired.videoSize = m_bareMovie.size();
    paired.pairedVideoPath = path("paired.mov");
    paired.photoSize = 123; // the photo's own size plays no part for a paired video
    QTest::newRow("paired video without ftyp") << paired << "embedded.jpg" << false << true;
    changed = paired;
    changed.videoSize += 1;
    QTest::newRow("paired video size changed") << changed << "embedded.jpg" << false << false;
    changed = paired;
    // embedded.jpg carries a valid movie of its own, but a missing paired file must not fall back
    // to it.
    changed.pairedVideoPath = path("missing.mov");
    QTest::newRow("paired video missing") << changed << "embedded.jpg" << false << false;
}

void TestMediaRecords::verifyVideo()
{
    QFETCH(MotionPhotoInfo, record);
    QFETCH(QString, photoFile);
    QFETCH(bool, cancelled);
    QFETCH(bool, expected);

    const CancelFlag flag = makeCancelFlag();
    if (cancelled)
        cancel(flag);
    QCOMPARE(record.verifyVideo(path(photoFile), flag), expected);
}

void TestMediaRecords::verifyRealMotionPhoto()
{
    if (ffmpegfixture::program().isEmpty())
        QSKIP("ffmpeg is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    QVERIFY2(ffmpegfixture::run({"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", "still.jpg"}, dir.path(),
                                &error),
             qPrintable(error));
    QVERIFY2(ffmpegfixture::run({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "1", "-c:v", "mpeg4",
                                 "clip.mp4"},
                                dir.path(), &error),
             qPrintable(error));
    QFile still(dir.filePath("still.jpg"));
    QFile clip(dir.filePath("clip.mp4"));
    QVERIFY(still.open(QIODevice::ReadOnly) && clip.open(QIODevice::ReadOnly));
    const QByteArray stillBytes = still.readAll();
    const QByteArray clipBytes = clip.readAll();
    const QString photoPath = dir.filePath("motion.jpg");
    QVERIFY(writeFile(photoPath, stillBytes + clipBytes));

    MotionPhotoInfo embedded;
    embedded.videoOffset = stillBytes.size();
    embedded.videoSize = clipBytes.size();
    embedded.photoSize = stillBytes.size() + clipBytes.size();
    QCOMPARE(embedded.kind(), MotionPhotoInfo::Kind::Embedded);
    QVERIFY(embedded.verifyVideo(photoPath));

    MotionPhotoInfo paired;
    paired.videoSize = clipBytes.size();
    paired.pairedVideoPath = clip.fileName();
    QVERIFY(paired.verifyVideo(dir.filePath("still.jpg")));

    // A still that lost its last bytes no longer verifies.
    QVERIFY(writeFile(photoPath, stillBytes + clipBytes.left(clipBytes.size() - 1)));
    // The recorded file size is lowered to match the shortened file, so a size comparison alone
    // would pass. Offset plus videoSize now ends one byte past the file, and that has to cause the
    // refusal.
    embedded.photoSize -= 1;
    QVERIFY(!embedded.verifyVideo(photoPath));
}

namespace {

// A two-colour diagram as a 1-bit image: a dark blue field with orange stripes.
QImage monoDiagram(const QColorSpace &space)
{
    QImage image(24, 8, QImage::Format_Mono);
    image.setColorTable({qRgb(30, 58, 138), qRgb(245, 158, 11)});
    // On a 1-bit image setPixel takes a colour table index. x / 3 is an integer division, so row 0
    // has index 0 for x = 0 to 2 and 1 for x = 3 to 5; row 1 starts with 1, so the blocks swap.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x / 3 + y) % 2);
    image.setColorSpace(space);
    return image;
}

// setColorSpace only attaches the tag; the pixel values stay, so the same numbers then stand for a
// different colour. The image is passed by value, which leaves the caller's copy as it was.
QImage withSpace(QImage image, const QColorSpace &space)
{
    image.setColorSpace(space);
    return image;
}

QImage filled(QImage::Format format, const QColor &color, const QColorSpace &space = QColorSpace())
{
    QImage image(5, 3, format);
    // An indexed image stores table positions, so the colour goes into entry 0 and the pixels are
    // filled with 0. color.rgba() keeps the alpha in the table, which makes hasAlphaChannel true
    // for the row with alpha 100.
    if (format == QImage::Format_Indexed8) {
        image.setColorTable({color.rgba(), qRgb(0, 0, 0)});
        image.fill(0);
    } else {
        image.fill(color);
    }
    return withSpace(image, space);
}

} // namespace

void TestMediaRecords::viewerSrgbImage_data()
{
    QTest::addColumn<QImage>("input");
    QTest::addColumn<bool>("converted"); // pixels go through a colour transform into sRGB

    const QColorSpace srgb(QColorSpace::SRgb);
    const QColorSpace p3(QColorSpace::DisplayP3);
    // What a PNG with gAMA 0.45455 and the sRGB chromaticities in cHRM carries, as ImageMagick writes it.
    const QColorSpace pngGamma(QPointF(0.3127, 0.329), QPointF(0.64, 0.33), QPointF(0.3, 0.6), QPointF(0.15, 0.06),
                               QColorSpace::TransferFunction::Gamma, 1.0f / 0.45455f);
    const QColor colour(200, 100, 50);

    QTest::newRow("null") << QImage() << false;
    // Without a valid colour space the numbers are taken as sRGB already: the values stay, and the
    // output still has to be tagged sRGB.
    QTest::newRow("untagged") << filled(QImage::Format_RGB32, colour) << false;
    QTest::newRow("sRGB") << filled(QImage::Format_RGB32, colour, srgb) << false;
    QTest::newRow("Display P3") << filled(QImage::Format_RGB32, colour, p3) << true;
    QTest::newRow("Adobe RGB") << filled(QImage::Format_RGB32, colour, QColorSpace(QColorSpace::AdobeRgb)) << true;
    QTest::newRow("Display P3 with alpha") << filled(QImage::Format_ARGB32, QColor(30, 160, 220, 128), p3) << true;
    QTest::newRow("premultiplied, Display P3") << filled(QImage::Format_ARGB32_Premultiplied, QColor(30, 160, 220), p3)
                                               << true;
    QTest::newRow("1-bit, untagged") << monoDiagram(QColorSpace()) << false;
    // The gamma of pngGamma is 1 / 0.45455, about 2.2, with sRGB primaries and white point. Only
    // the transfer curve differs from sRGB, so the shift is small, but the pixels still have to be
    // transformed.
    QTest::newRow("1-bit, PNG gamma and chromaticities") << monoDiagram(pngGamma) << true;
    QTest::newRow("1-bit LSB, Display P3") << withSpace(monoDiagram(QColorSpace()).convertToFormat(QImage::Format_MonoLSB), p3)
                                           << true;
    QTest::newRow("indexed, PNG gamma") << filled(QImage::Format_Indexed8, colour, pngGamma) << true;
    QTest::newRow("indexed with alpha, Display P3") << filled(QImage::Format_Indexed8, QColor(30, 160, 220, 100), p3)
                                                    << true;
    QTest::newRow("grey, PNG gamma") << filled(QImage::Format_Grayscale8, QColor(90, 90, 90), pngGamma) << true;
    QTest::newRow("grey 16-bit, PNG gamma") << filled(QImage::Format_Grayscale16, QColor(90, 90, 90), pngGamma) << true;
    QTest::newRow("16-bit RGB, Display P3") << filled(QImage::Format_RGBX64, colour, p3) << true;
    QTest::newRow("16-bit RGBA, untagged") << filled(QImage::Format_RGBA64, QColor(30, 160, 220, 128)) << false;
    QTest::newRow("RGBA8888, Display P3") << filled(QImage::Format_RGBA8888, QColor(30, 160, 220, 128), p3) << true;
    QTest::newRow("RGB888, untagged") << filled(QImage::Format_RGB888, colour) << false;
    QTest::newRow("10-bit RGB, Display P3") << filled(QImage::Format_RGB30, colour, p3) << true;
}

// The result is always in a display format and sRGB, and every pixel is the input's colour brought to sRGB:
// no dithering, no re-quantising, whatever format came in.
void TestMediaRecords::viewerSrgbImage()
{
    QFETCH(QImage, input);
    QFETCH(bool, converted);

    // The leading :: selects the free function; inside this class the plain name means the test
    // method.
    const QImage output = ::viewerSrgbImage(input);
    if (input.isNull()) {
        QVERIFY(output.isNull());
        return;
    }
    QCOMPARE(output.colorSpace(), QColorSpace(QColorSpace::SRgb));
    QCOMPARE(output.size(), input.size());
    // Premultiplied input keeps its format; otherwise alpha decides. For indexed input
    // hasAlphaChannel looks in the colour table, so an opaque table gives RGB32 and one with alpha
    // 100 gives ARGB32.
    const QImage::Format expectedFormat = input.format() == QImage::Format_ARGB32_Premultiplied
        ? QImage::Format_ARGB32_Premultiplied
        : (input.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QCOMPARE(output.format(), expectedFormat);

    const QColorTransform transform = input.colorSpace().isValid()
        ? input.colorSpace().transformationToColorSpace(QColorSpace::SRgb)
        : QColorTransform();
    for (int y = 0; y < input.height(); ++y) {
        for (int x = 0; x < input.width(); ++x) {
            const QColor before = input.pixelColor(x, y);
            const QColor expected = converted ? transform.map(before) : before;
            const QColor after = output.pixelColor(x, y);
            // One step per channel is allowed for rounding, as when 10-bit or 16-bit input comes
            // down to 8 bits: an expected 100 accepts 99 to 101. Alpha is compared with the input
            // because a colour transform leaves it alone.
            QVERIFY2(qAbs(after.red() - expected.red()) <= 1 && qAbs(after.green() - expected.green()) <= 1
                         && qAbs(after.blue() - expected.blue()) <= 1 && qAbs(after.alpha() - before.alpha()) <= 1,
                     qPrintable(QStringLiteral("(%1, %2): got %3, expected %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(after.name(QColor::HexArgb), expected.name(QColor::HexArgb))));
        }
    }
}

QTEST_GUILESS_MAIN(TestMediaRecords)
#include "tst_mediarecords.moc"
