/*
 * Checks how the first bytes of a file are matched to an image format, and which sentence the
 * window gives when an image cannot be loaded. The signature rows pass bytes straight to the
 * detector, with no file or window. The reason rows write a file, build a failed load by hand and
 * ask a window that is not shown for its sentence. The last test opens a broken file for real and
 * follows the error card through language switches. The folder and the readable probe are shared
 * between tests, so both are reset before each row.
 */
#include "mainwindow/imageloaddiagnosis.h"
#include "mainwindow/navigationtesthelpers.h"

#include "app/widgettesthelpers.h"
#include "viewer/imagepreviewlabel.h"

#include <QBuffer>

using namespace navigation_test;

namespace {

// Builds the start of a file whose format is told by a four-character brand. The length 0x18 is
// 24, which is what the parts add up to: 4 length bytes, 4 of "ftyp", 4 of brand and 12 zeros.
QByteArray ftyp(const QByteArray &brand)
{
    // The explicit 4 is needed because the literal starts with zero bytes; without it the array
    // would end before its first byte.
    return QByteArray("\0\0\0\x18", 4) + "ftyp" + brand + QByteArray(12, '\0');
}

// A small picture encoded in the format.
QByteArray encoded(const char *format)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The expected sentences, compared whole with the window's en-US text, so a change of wording
// there must be repeated here to the letter.
const char *kExists = "The file no longer exists. It may have been moved or deleted.";
const char *kEmpty = "The file is empty (0 bytes).";
const char *kUnreadable = "The file cannot be read. Check its permissions or whether another app is using it.";
const char *kDamaged = "The file may be damaged or incomplete.";
const char *kUnsupported = "This image uses a format or feature that is not supported.";
const char *kNoDecoder = "The decoder for this image format is unavailable.";
const char *kTooLarge = "The image is too large to decode.";
const char *kNotImage = "The content is not a recognized image. The file may not be an image, or it is damaged.";

} // namespace

class TestImageLoadDiagnosis : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test runs this before each data row too. Removing the folder's content also removes the
    // folder, hence the mkpath. The probe is static and outlives a window; clearing it here covers
    // a row that failed and returned before its own reset.
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
        MainWindow::setFileReadableProbeForTest({});
    }

    void signatures_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("firstExtension");
        QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n", 8) << "PNG" << "png";
        QTest::newRow("JPEG") << QByteArray("\xFF\xD8\xFF\xE0", 4) << "JPEG" << "jpg";
        QTest::newRow("GIF") << QByteArray("GIF89a") << "GIF" << "gif";
        QTest::newRow("WebP") << QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16) << "WebP" << "webp";
        // The RIFF header alone must not count as WebP: the four letters after the size field
        // decide.
        QTest::newRow("RIFF without WEBP") << QByteArray("RIFF\0\0\0\0WAVEfmt ", 16) << "" << "";
        // With no length given, the array stops at the first zero byte, so the detector gets just
        // the two letters BM.
        QTest::newRow("BMP") << QByteArray("BM\0\0") << "BMP" << "bmp";
        QTest::newRow("TIFF little-endian") << QByteArray("II*\0", 4) << "TIFF" << "tif";
        QTest::newRow("TIFF big-endian") << QByteArray("MM\0*", 4) << "TIFF" << "tif";
        QTest::newRow("ICO") << QByteArray("\0\0\1\0\1\0", 6) << "ICO" << "ico";
        QTest::newRow("PSD") << QByteArray("8BPS\0\1") << "PSD" << "psd";
        // AVIF, HEIC and MP4 rows share the same box layout and differ in the brand alone.
        QTest::newRow("AVIF") << ftyp("avif") << "AVIF" << "avif";
        QTest::newRow("AVIF sequence") << ftyp("avis") << "AVIF" << "avif";
        QTest::newRow("HEIC heic") << ftyp("heic") << "HEIC" << "heic";
        QTest::newRow("HEIC heix") << ftyp("heix") << "HEIC" << "heic";
        QTest::newRow("HEIC hevc") << ftyp("hevc") << "HEIC" << "heic";
        QTest::newRow("HEIC mif1") << ftyp("mif1") << "HEIC" << "heic";
        QTest::newRow("HEIC msf1") << ftyp("msf1") << "HEIC" << "heic";
        QTest::newRow("MP4 isom") << ftyp("isom") << "MP4/MOV" << "mp4";
        QTest::newRow("QuickTime") << ftyp("qt  ") << "MP4/MOV" << "mp4";
        QTest::newRow("ZIP") << QByteArray("PK\3\4\24\0", 6) << "ZIP" << "zip";
        QTest::newRow("PDF") << QByteArray("%PDF-1.7") << "PDF" << "pdf";
        // The svg tag is not at offset 0 here, so the detector has to look past the XML prolog.
        QTest::newRow("SVG after a prolog") << QByteArray("<?xml version=\"1.0\"?>\n<svg xmlns=\"x\"/>") << "SVG"
                                            << "svg";
        QTest::newRow("plain text") << QByteArray("hello, world") << "" << "";
        QTest::newRow("empty") << QByteArray() << "" << "";
        // Data too short for a signature never matches it.
        QTest::newRow("short PNG") << QByteArray("\x89PN", 3) << "" << "";
        QTest::newRow("short JPEG") << QByteArray("\xFF\xD8", 2) << "" << "";
        QTest::newRow("RIFF cut before WEBP") << QByteArray("RIFF\0\0\0\0WE", 10) << "" << "";
        // The literal is split because f is a hex digit and would otherwise be read as part of the
        // \x18 escape. The 8 bytes end just where the brand would begin.
        QTest::newRow("ftyp without brand") << QByteArray("\0\0\0\x18" "ftyp", 8) << "" << "";
        QTest::newRow("ftyp with half a brand") << QByteArray("\0\0\0\x18" "ftyphe", 10) << "" << "";
        QTest::newRow("one B") << QByteArray("B") << "" << "";
    }

    void signatures()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, format);
        QFETCH(QString, firstExtension);
        const ImageSignature signature = detectImageSignature(head);
        QCOMPARE(QString::fromLatin1(signature.formatName), format);
        // value(0) gives an empty string for an empty list, so rows of unknown data can expect ""
        // instead of needing a separate check.
        QCOMPARE(signature.extensions.value(0), firstExtension);
    }

    // Several rows differ in one column to fix which cause wins when more than one applies. The
    // kind is handed over unchanged as the failure's failureKind.
    void reasons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        const QByteArray jpeg = encoded("JPEG");
        const QByteArray png = encoded("PNG");
        const QByteArray zip = QByteArray("PK\3\4", 4) + QByteArray(60, '\0');
        const QByteArray heic = ftyp("mif1") + QByteArray(64, '\0');
        // An empty name means that no file is written; the test then asks about gone.jpg.
        QTest::newRow("missing") << "" << QByteArray() << false << "" << 0 << kExists;
        QTest::newRow("0 bytes") << "empty.jpg" << QByteArray() << false << "" << 0 << kEmpty;
        QTest::newRow("unreadable") << "locked.jpg" << jpeg << true << "" << 0 << kUnreadable;
        QTest::newRow("JPEG named .png") << "photo.png" << jpeg << false << "" << 1
                                         << "The extension is .png, but the content is actually JPEG.";
        QTest::newRow("PNG without suffix") << "picture" << png << false << "" << 0
                                            << "The extension is no extension, but the content is actually PNG.";
        // The capital suffix must still match JPEG content, or the wrong-extension sentence would
        // come first. The first 200 bytes keep the signature.
        QTest::newRow("damaged IMG.JPG") << "IMG.JPG" << jpeg.left(200) << false << "" << 1 << kDamaged;
        QTest::newRow("LIVP without kind") << "live.livp" << zip << false << "" << 0 << kDamaged;
        // The error text picks the precise sentence; the next row has the same kind with no text
        // and gets the general one.
        QTest::newRow("12-bit JPEG") << "scan.jpg" << jpeg << false << "Unsupported JPEG data precision 12" << 3
                                     << "This JPEG uses 12-bit precision, which is not supported.";
        QTest::newRow("LIVP unsupported") << "live.livp" << zip << false << "" << 3 << kUnsupported;
        QTest::newRow("HEIC mif1 as .heif") << "photo.heif" << heic << false << "" << 2 << kNoDecoder;
        // Same bytes and kind as the row above, but the suffix does not fit HEIC, so the wrong
        // name is reported before the missing decoder.
        QTest::newRow("HEIC mif1 as .avif") << "photo.avif" << heic << false << "" << 2
                                            << "The extension is .avif, but the content is actually HEIC.";
        QTest::newRow("text as .jpg") << "notes.jpg" << QByteArray("just some words\n") << false << "" << 0
                                      << kNotImage;
        // Differs from the row above in the kind alone: with kind 1 the unrecognised content is
        // reported as damaged.
        QTest::newRow("text as .jpg with a kind") << "notes.jpg" << QByteArray("just some words\n") << false
                                                  << "" << 1 << kDamaged;
        // The capitals show that the error text is matched without regard to case. It also
        // outranks kind 1, which gives the damaged sentence in the rows above.
        QTest::newRow("TOO LARGE") << "huge.jpg" << jpeg << false << "IMAGE IS TOO LARGE FOR THIS" << 1
                                   << kTooLarge;
        // A wrong extension outranks even the error text about size.
        QTest::newRow("too large under a wrong name") << "huge.png" << jpeg << false << "too large" << 0
                                                      << "The extension is .png, but the content is actually JPEG.";
    }

    void reasons()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, unreadable);
        QFETCH(QString, error);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        const QString file = path(name.isEmpty() ? QStringLiteral("gone.jpg") : name);
        if (!name.isEmpty())
            QVERIFY(writeBytes(file, content));
        // Denies this one path, so the row needs no change of permissions on disk. The name is
        // captured by value, as the probe stays installed until it is replaced.
        if (unreadable)
            MainWindow::setFileReadableProbeForTest([file](const QString &probed) { return probed != file; });
        LoadedImage failure;
        failure.error = error;
        failure.failureKind = kind;
        MainWindow window;
        // The language is fixed first, so that the sentence does not depend on the system's
        // language.
        window.setLanguage(QStringLiteral("en-US"));
        window.applyLanguage();
        QCOMPARE(window.imageLoadFailureReason(file, failure), reason);
        MainWindow::setFileReadableProbeForTest({});
    }

    // The card of a JPEG under a .png name; a language switch writes it again in the new language.
    void cardFollowsTheLanguage()
    {
        // Cut to 300 bytes so that the load fails, while the signature at the start still tells
        // that it is a JPEG.
        QVERIFY(writeBytes(path("photo.png"), encoded("JPEG").left(300)));
        MainWindow window;
        window.setLanguage(QStringLiteral("en-US"));
        window.applyLanguage();
        window.resize(900, 640);
        window.show();
        // True here does not mean that the picture was decoded: the failure arrives later, through
        // the event loop.
        QVERIFY(window.openImageFile(path("photo.png"), false));
        // Idle alone is not enough, since the checks below dereference the stored failure.
        QVERIFY(waitUntil([&] { return idle(window) && window.imageLoadFailure().has_value(); }));
        ImagePreviewLabel *canvas = window.canvas();
        QVERIFY(canvas);
        QCOMPARE(canvas->loadErrorTitle(), QStringLiteral("Cannot open photo.png"));
        QCOMPARE(window.imageLoadFailureReason(window.currentFilePathForTest(), *window.imageLoadFailure()),
                 QStringLiteral("The extension is .png, but the content is actually JPEG."));
        QTest::qWait(50);
        QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("loadfailure-jpeg-named-png")));

        window.setLanguage(QStringLiteral("de-DE"));
        window.applyLanguage();
        const QString german = canvas->loadErrorTitle();
        // The German wording is not spelled out: the title must keep the file name and differ from
        // the English one.
        QVERIFY2(german.contains("photo.png") && german != QStringLiteral("Cannot open photo.png"), qPrintable(german));
        const QString reason =
            window.imageLoadFailureReason(window.currentFilePathForTest(), *window.imageLoadFailure());
        // The suffix and the detected format must survive translation, while the English opening
        // must be gone.
        QVERIFY2(reason.contains(".png") && reason.contains("JPEG") && !reason.startsWith("The extension"),
                 qPrintable(reason));
        // Switching back must restore the exact English title without opening the file again.
        window.setLanguage(QStringLiteral("en-US"));
        window.applyLanguage();
        QCOMPARE(canvas->loadErrorTitle(), QStringLiteral("Cannot open photo.png"));
    }
};

// The main function sets up a temporary home before it creates the application. The moc output is
// included below because the Q_OBJECT class is declared in a source file, not in a header.
NAVIGATION_TEST_MAIN(TestImageLoadDiagnosis)
#include "tst_imageloaddiagnosis.moc"
