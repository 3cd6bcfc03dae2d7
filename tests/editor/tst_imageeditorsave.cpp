// Saving and copying: the real save dialog, the file written, failures that leave files alone, overwriting.

#include "editortesthelpers.h"

#include "app/viewertheme.h"
#include "media/exifreader.h"
#include "media/imagedecode.h"
#include "support/clipboardpicture.h"
#include "support/exiftoolsession.h"
#include "support/heiffixture.h"
#include "support/metadatafixtures.h"
#include "support/modalwatch.h"
#include "support/rgbprofiles.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorSpace>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QProcess>
#include <QSaveFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QTransform>

#include <cstdio>
#include <functional>
#include <memory>

using namespace editor_test;
// exiftool through the one kept open for the program; the other metadata fixtures by name, so that theirs
// (an exiftool of its own for each read, which on a busy machine takes most of the time limit) is not found
// beside it.
using exiftool_session::exiftool;
using metadata_fixtures::bigEndian;
using metadata_fixtures::exiv2;
using metadata_fixtures::metadataTags;
using metadata_fixtures::pngChunk;
using metadata_fixtures::pngText;
using metadata_fixtures::readAll;
using metadata_fixtures::savePngWithChunks;
using metadata_fixtures::zlibStream;
using Editor = ImageEditorWidget;
using Element = ImageEditorWidget::Element;

namespace {

// Runs action on the save dialog when it shows under the row's watch; the dialog runs modally inside the call
// that follows. A check in the action that fails returns from it before it answers the dialog: the watch rejects
// the dialog then, so the test fails instead of waiting on it.
std::shared_ptr<const bool> onSaveDialog(ModalWatch &watch, const std::function<void(QFileDialog *)> &action)
{
    return watch.expect(QStringLiteral("imageSaveAsDialog"), [action](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        action(files);
    });
}

// Closes the next message dialog under the row's watch. What its labels said, once it showed, is in the list
// returned, which the watch fills and the row keeps.
std::shared_ptr<const QStringList> onMessage(ModalWatch &watch)
{
    auto texts = std::make_shared<QStringList>();
    watch.expect(QStringLiteral("messageDialog"), [texts](QDialog *dialog) {
        *texts = ModalWatch::labelTexts(dialog);
        dialog->reject();
    });
    return texts;
}

void typeName(QFileDialog *dialog, const QString &name)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
}

// The user picks the JPEG filter from the dialog's list.
void pickJpegFilter(QFileDialog *dialog)
{
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QCOMPARE(types->currentText(), QStringLiteral("PNG (*.png)"));
    QTest::keyClick(types, Qt::Key_Down);
    QCOMPARE(types->currentText(), QStringLiteral("JPEG (*.jpg *.jpeg)"));
}

QByteArray formatOf(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.format();
}

// A photo as a camera leaves it: stored on its side with orientation 6, the date it was taken, where, who owns
// it, an XMP title, a thumbnail and a Display P3 profile with pixels in that space.
QString cameraPhoto(const QString &folder)
{
    const QString path = folder + QStringLiteral("/camera.jpg");
    QImage stored(120, 80, QImage::Format_RGB32);
    stored.fill(QColor(180, 90, 60));
    QPainter(&stored).fillRect(QRect(60, 0, 60, 80), QColor(40, 150, 110));
    if (!stored.save(path, "JPEG", 95) || !QImage(16, 12, QImage::Format_RGB32).save(folder + QStringLiteral("/camera-thumb.jpg")))
        return QString();
    QFile profile(folder + QStringLiteral("/camera.icc"));
    if (!profile.open(QIODevice::WriteOnly) || profile.write(QColorSpace(QColorSpace::DisplayP3).iccProfile()) <= 0)
        return QString();
    profile.close();
    const QStringList set = {
        QStringLiteral("set Exif.Image.Orientation Short 6"),
        QStringLiteral("set Exif.Image.Copyright Ascii Holiday Owner"),
        QStringLiteral("set Exif.Photo.DateTimeOriginal Ascii 2023:07:14 18:32:05"),
        QStringLiteral("set Exif.GPSInfo.GPSLatitudeRef Ascii N"),
        QStringLiteral("set Exif.GPSInfo.GPSLatitude Rational 48/1 51/1 2400/100"),
        QStringLiteral("set Exif.GPSInfo.GPSLongitudeRef Ascii E"),
        QStringLiteral("set Exif.GPSInfo.GPSLongitude Rational 2/1 21/1 300/100"),
        QStringLiteral("set Xmp.dc.title lang=x-default Harbour at dusk"),
    };
    QStringList arguments;
    for (const QString &command : set)
        arguments << QStringLiteral("-M") << command;
    if (exiv2(arguments << path).isNull() || exiv2({QStringLiteral("-iCt"), path}).isNull())
        return QString();
    return path;
}

// The EXIF of a photo as a camera writes it (maker, model, artist, date taken, where), in the TIFF form that
// a PNG's eXIf chunk holds.
QByteArray cameraExif(const QString &folder)
{
    const QString path = folder + QStringLiteral("/exif-source.jpg");
    if (!QImage(16, 16, QImage::Format_RGB32).save(path, "JPEG"))
        return QByteArray();
    const QStringList set = {
        QStringLiteral("set Exif.Image.Make Ascii Canon"),
        QStringLiteral("set Exif.Image.Model Ascii EOS 5D"),
        QStringLiteral("set Exif.Image.Artist Ascii Jane Doe"),
        QStringLiteral("set Exif.Photo.DateTimeOriginal Ascii 2023:07:14 18:32:05"),
        QStringLiteral("set Exif.GPSInfo.GPSLatitudeRef Ascii N"),
        QStringLiteral("set Exif.GPSInfo.GPSLatitude Rational 48/1 51/1 2400/100"),
    };
    QStringList arguments;
    for (const QString &command : set)
        arguments << QStringLiteral("-M") << command;
    if (exiv2(arguments << path).isNull())
        return QByteArray();
    const QByteArray jpeg = readAll(path);
    const int exif = jpeg.indexOf(QByteArray("Exif\0\0", 6));
    if (exif < 4)
        return QByteArray();
    const int length = (uchar(jpeg[exif - 2]) << 8) | uchar(jpeg[exif - 1]);
    return jpeg.mid(exif + 6, length - 8);
}

// An RGB colour profile larger than one JPEG segment, as print and camera profiles with tables can be.
QByteArray largeProfile()
{
    QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    for (int i = 0; profile.size() < 150000; ++i)
        profile.append(char(i * 7));
    const QByteArray size = bigEndian(quint32(profile.size()));
    profile.replace(0, 4, size);
    return profile;
}

// An XMP packet with a title and, as photo editors write it, one history entry for each of 2,500 saves
// (about 155 KB); or, without history, a description as large.
QByteArray largeXmp(bool history)
{
    QByteArray entries;
    for (int n = 0; n < 2500; ++n)
        entries += QStringLiteral("<rdf:li stEvt:action=\"saved\" stEvt:instanceID=\"xmp.iid:%1\"/>")
                       .arg(n, 4, 10, QLatin1Char('0')).toLatin1();
    const QByteArray body = history
        ? "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour at dusk</rdf:li></rdf:Alt></dc:title>"
          "<xmpMM:History><rdf:Seq>" + entries + "</rdf:Seq></xmpMM:History>"
        : "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + QByteArray(entries.size(), 'x')
              + "</rdf:li></rdf:Alt></dc:description>";
    return "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\" "
           "xmlns:stEvt=\"http://ns.adobe.com/xap/1.0/sType/ResourceEvent#\">"
        + body + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// The text a PNG's author or a photo program leaves in its text chunks, one of each kind of chunk.
const QMap<QString, QString> &pngTexts()
{
    static const QMap<QString, QString> texts = {
        {QStringLiteral("Title"), QStringLiteral("Harbour at dusk")},
        {QStringLiteral("Author"), QStringLiteral("Jane Doe")},
        {QStringLiteral("Copyright"), QStringLiteral("\u00a9 2023 Jane Doe")},
        {QStringLiteral("Description"), QStringLiteral("Boote am Hafen \u2013 Abend")},
        {QStringLiteral("Comment"), QStringLiteral("Shot from the pier")},
        {QStringLiteral("Software"), QStringLiteral("Paint 3")},
    };
    return texts;
}

QString pngWithText(const QString &folder)
{
    const auto latin1 = [](const QString &key) { return key.toLatin1() + '\0' + pngTexts().value(key).toLatin1(); };
    const QByteArray chunks = pngChunk("tEXt", latin1(QStringLiteral("Title")))
        + pngChunk("tEXt", latin1(QStringLiteral("Author")))
        + pngChunk("zTXt", QByteArray("Copyright\0\0", 11) + zlibStream(pngTexts().value(QStringLiteral("Copyright")).toLatin1()))
        + pngChunk("iTXt", QByteArray("Description\0\0\0en\0\0", 18) + pngTexts().value(QStringLiteral("Description")).toUtf8())
        + pngChunk("iTXt", QByteArray("Comment\0\1\0\0\0", 12) + zlibStream(pngTexts().value(QStringLiteral("Comment")).toUtf8()))
        + pngChunk("tEXt", latin1(QStringLiteral("Software")));
    const QString path = folder + QStringLiteral("/harbour.png");
    return savePngWithChunks(photo(120, 80), path, chunks) ? path : QString();
}

const QString &jpegComment()
{
    static const QString comment = QStringLiteral("Gr\u00fc\u00dfe vom Pier");
    return comment;
}
// A wide-gamut photo of flat quarters in colours sRGB cannot show (a saturated green, red, blue and cyan),
// stored in the colour space of `profile`, which the file embeds.
QString wideGamutPhoto(const QString &path, const QByteArray &profile)
{
    QImage stored(1200, 800, QImage::Format_RGB32);
    QPainter painter(&stored);
    painter.fillRect(QRect(0, 0, 600, 400), QColor(30, 200, 31));
    painter.fillRect(QRect(600, 0, 600, 400), QColor(235, 25, 30));
    painter.fillRect(QRect(0, 400, 600, 400), QColor(25, 40, 220));
    painter.fillRect(QRect(600, 400, 600, 400), QColor(20, 190, 200));
    painter.end();
    // A HEIF photo is encoded from a PNG that holds the profile.
    const bool heif = path.endsWith(QLatin1String(".heic"));
    const QString picture = heif ? path + QStringLiteral(".png") : path;
    const QString icc = path + QStringLiteral(".icc");
    QFile profileFile(icc);
    if (!stored.save(picture, nullptr, 95) || !profileFile.open(QIODevice::WriteOnly) || profileFile.write(profile) != profile.size())
        return QString();
    profileFile.close();
    if (exiftool({QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-overwrite_original"),
                  QStringLiteral("-ICC_Profile<=") + icc, picture})
            .isNull())
        return QString();
    QString error;
    if (heif && !heif_fixture::encodeFile(picture, path, {QStringLiteral("-q"), QStringLiteral("95")}, &error)) {
        qWarning("%s", qPrintable(error));
        return QString();
    }
    return path;
}

// The values a file stores, as a decoder that manages no colour reads them (with its orientation applied):
// libheif's own command-line decoder for a HEIF photo.
QImage storedValues(const QString &path)
{
    if (path.endsWith(QLatin1String(".heic"))) {
        const QString decoded = path + QStringLiteral("-decoded.png");
        QProcess heifDec;
        heifDec.start(QStringLiteral("/usr/bin/heif-dec"), {path, decoded});
        if (!heifDec.waitForFinished(-1) || heifDec.exitCode() != 0)
            return QImage();
        return storedValues(decoded);
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString rgbText(QRgb rgb)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}

// A picture whose print resolution is `xDpi` across and `yDpi` down: in the JFIF header or the pHYs chunk
// the image writer makes, and for "jpg" in the EXIF too; "jpg-exif" has only the EXIF (no JFIF header),
// "tif" the TIFF's own resolution tags. "jpg-none" and "png-none" declare none anywhere.
QString picturePrintedAt(const QString &folder, const QString &kind, int xDpi, int yDpi)
{
    if (kind == QLatin1String("png-none")) {
        const QString path = folder + QStringLiteral("/printed.png");
        QProcess convert;
        convert.start(QStringLiteral("/usr/bin/convert"), {QStringLiteral("-size"), QStringLiteral("160x100"),
                                                            QStringLiteral("gradient:red-blue"), path});
        return convert.waitForFinished(-1) && convert.exitCode() == 0 ? path : QString();
    }
    QImage picture = photo(160, 100);
    picture.setDotsPerMeterX(qRound(xDpi / 0.0254));
    picture.setDotsPerMeterY(qRound(yDpi / 0.0254));
    const QString suffix = kind.startsWith(QLatin1String("jpg")) ? QStringLiteral("jpg") : kind;
    const QString path = folder + QStringLiteral("/printed.") + suffix;
    if (!picture.save(path, nullptr, 95))
        return QString();
    if (suffix == QLatin1String("jpg") && kind != QLatin1String("jpg-none")
        && exiv2({QStringLiteral("-M"), QStringLiteral("set Exif.Image.XResolution Rational %1/1").arg(xDpi),
                  QStringLiteral("-M"), QStringLiteral("set Exif.Image.YResolution Rational %1/1").arg(yDpi),
                  QStringLiteral("-M"), QStringLiteral("set Exif.Image.ResolutionUnit Short 2"),
                  QStringLiteral("-M"), QStringLiteral("set Exif.Image.Make Ascii Canon"), path})
               .isNull())
        return QString();
    if ((kind == QLatin1String("jpg-exif") || kind == QLatin1String("jpg-none"))
        && exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-JFIF:all="), path})
               .isNull())
        return QString();
    return path;
}

// What exiftool reads of a file's print resolution, as "x y": JFIF's in dots per inch, or the pHYs chunk's
// in dots per metre; and the EXIF's, when `exif` is set.
QString printResolution(const QString &path, bool exif)
{
    QStringList tags;
    if (exif)
        tags << QStringLiteral("-IFD0:XResolution") << QStringLiteral("-IFD0:YResolution");
    else if (path.endsWith(QLatin1String(".png")))
        tags << QStringLiteral("-PNG:PixelsPerUnitX") << QStringLiteral("-PNG:PixelsPerUnitY");
    else
        tags << QStringLiteral("-JFIF:XResolution") << QStringLiteral("-JFIF:YResolution");
    return QString::fromUtf8(exiftool(QStringList{QStringLiteral("-s3")} << tags << path)).simplified();
}
} // namespace

class TestImageEditorSave : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void defaultNameAndFilters();
    void jpegFilterGivesJpg();
    void upperCaseSuffixWritesJpeg();
    void cancelledDialogSavesNothing();
    void unsupportedSuffixFails();
    void failedWriteLeavesTargetAlone();
    void failedCommitLeavesTargetAlone();
    void overwriteKeepsAFileRewrittenDuringTheSave_data();
    void overwriteKeepsAFileRewrittenDuringTheSave();
    void folderThatCannotBeOpened();
    void saveAsMovesTheDocument();
    void pngIsCompressed();
    void jpegQuality();
    void jpegOfATransparentImage();
    void saveKeepsTheWindowResponsive();
    void saveFlattensOnItsWorker();
    void savedFileHoldsEveryDrawnPixel_data();
    void savedFileHoldsEveryDrawnPixel();
    void canOverwrite_data();
    void canOverwrite();
    void saveOriginalRefusedWhenNotAllowed();
    void copyIncludesTypedText();
    void refusesWithoutImage();
    void endToEnd();
    void keepsThePhotosMetadata_data();
    void keepsThePhotosMetadata();
    void keepsTheMetadataThatFits_data();
    void keepsTheMetadataThatFits();
    void keepsTextMetadata_data();
    void keepsTextMetadata();
    void untouchedColoursKeepTheirStoredValues_data();
    void untouchedColoursKeepTheirStoredValues();
    void overwritingANewerFileTakesNoPixelsOfIt();
    void keepsThePrintResolution_data();
    void keepsThePrintResolution();
    void saveAsOntoTheDocumentTakesTheOverwritePath_data();
    void saveAsOntoTheDocumentTakesTheOverwritePath();

private:
    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;
};

void TestImageEditorSave::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
}

void TestImageEditorSave::init()
{
    viewer_theme::modeStorage() = QStringLiteral("dark");
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestImageEditorSave::cleanup()
{
    Editor::setFileSystemForTest({});
    Editor::setFlattenHookForTest({});
    delete m_dir;
    m_dir = nullptr;
}

void TestImageEditorSave::defaultNameAndFilters()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(40, 30, Qt::red), m_dir->filePath(QStringLiteral("photo.2024.jpg")));
    QString shownName, directory, suffix, title;
    QStringList filters;
    ModalWatch watch;
    onSaveDialog(watch, [&](QFileDialog *dialog) {
        shownName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        directory = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        title = dialog->windowTitle();
        QCOMPARE(dialog->parentWidget(), &editor);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->reject();
    });
    QVERIFY(!editor.saveAs());
    QCOMPARE(shownName, QStringLiteral("photo.2024-edited.png"));
    QCOMPARE(directory, QDir(m_dir->path()).absolutePath());
    QCOMPARE(filters, QStringList({QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg)")}));
    QCOMPARE(suffix, QStringLiteral("png"));
    QCOMPARE(title, QStringLiteral("Save edited image as"));
}

void TestImageEditorSave::jpegFilterGivesJpg()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(40, 30, Qt::red), m_dir->filePath(QStringLiteral("photo.2024.jpg")));
    QSignalSpy saved(&editor, &Editor::saved);
    ModalWatch watch;
    onSaveDialog(watch, [&](QFileDialog *dialog) {
        pickJpegFilter(dialog);
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("jpg"));
        typeName(dialog, QStringLiteral("holiday"));
        static_cast<QDialog *>(dialog)->accept();
    });
    QVERIFY(editor.saveAs());
    const QString expected = m_dir->filePath(QStringLiteral("holiday.jpg"));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.first().first().toString(), expected);
    QCOMPARE(formatOf(expected), QByteArray("jpeg"));
}

void TestImageEditorSave::upperCaseSuffixWritesJpeg()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(40, 30, Qt::red), m_dir->filePath(QStringLiteral("photo.png")));
    ModalWatch watch;
    onSaveDialog(watch, [&](QFileDialog *dialog) {
        typeName(dialog, QStringLiteral("SHOUT.JPG"));
        static_cast<QDialog *>(dialog)->accept();
    });
    QVERIFY(editor.saveAs());
    const QString written = m_dir->filePath(QStringLiteral("SHOUT.JPG"));
    QVERIFY(QFile::exists(written));
    // The suffix decides, not the PNG filter that was left selected.
    QCOMPARE(formatOf(written), QByteArray("jpeg"));
}

void TestImageEditorSave::cancelledDialogSavesNothing()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(40, 30, Qt::red), m_dir->filePath(QStringLiteral("photo.png")));
    ImageEditorTestAccess access(editor);
    drag(editor, {QPointF(5, 5), QPointF(20, 20)});
    QSignalSpy saved(&editor, &Editor::saved);
    ModalWatch watch;
    onSaveDialog(watch, [](QFileDialog *dialog) { dialog->reject(); });
    QVERIFY(!editor.saveAs());
    QCOMPARE(saved.count(), 0);
    QVERIFY(editor.needsSave());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

void TestImageEditorSave::unsupportedSuffixFails()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(40, 30, Qt::red), m_dir->filePath(QStringLiteral("photo.png")));
    QSignalSpy saved(&editor, &Editor::saved);
    ModalWatch watch;
    const auto message = onMessage(watch);
    onSaveDialog(watch, [&](QFileDialog *dialog) {
        typeName(dialog, QStringLiteral("notes.xyz"));
        static_cast<QDialog *>(dialog)->accept();
    });
    QVERIFY(!editor.saveAs());
    QVERIFY2(message->contains(QStringLiteral("Save failed")), qPrintable(message->join(QLatin1Char('|'))));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(ImageEditorTestAccess(editor).path(), m_dir->filePath(QStringLiteral("photo.png")));
}

void TestImageEditorSave::failedWriteLeavesTargetAlone()
{
    Editor editor;
    editor.begin(solid(40, 30, Qt::red), m_dir->filePath(QStringLiteral("photo.png")));
    ImageEditorTestAccess access(editor);
    const QString target = m_dir->filePath(QStringLiteral("existing.xyz"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("precious bytes");
    file.close();
    QString error;
    QVERIFY(!access.exportToFile(target, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(target), QByteArray("precious bytes"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("existing.xyz")}));
}

void TestImageEditorSave::failedCommitLeavesTargetAlone()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(40, 30, Qt::red), m_dir->filePath(QStringLiteral("photo.png")));
    ImageEditorTestAccess access(editor);
    drag(editor, {QPointF(5, 5), QPointF(20, 20)});
    const QString target = m_dir->filePath(QStringLiteral("photo.png"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("the original document");
    file.close();
    // The swap at the end of the save fails, as on a full disk.
    Editor::FileSystem fileSystem;
    fileSystem.commit = [](QSaveFile &) { return false; };
    Editor::setFileSystemForTest(fileSystem);
    QSignalSpy saved(&editor, &Editor::saved);
    ModalWatch watch;
    const auto message = onMessage(watch);
    QVERIFY(!editor.saveOriginal());
    QVERIFY2(message->contains(QStringLiteral("Save failed")), qPrintable(message->join(QLatin1Char('|'))));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(readAll(target), QByteArray("the original document"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("photo.png")}));
    QVERIFY(editor.needsSave());
}

// Another program that rewrites the document while Overwrite encodes the picture wrote a newer version: it
// is not replaced, the user is told, and the edit stays open to be saved again.
void TestImageEditorSave::overwriteKeepsAFileRewrittenDuringTheSave_data()
{
    QTest::addColumn<bool>("replaced");   // replaced by a rename, as a sync client does; else rewritten in place
    QTest::newRow("rewritten in place") << false;
    QTest::newRow("replaced") << true;
}

void TestImageEditorSave::overwriteKeepsAFileRewrittenDuringTheSave()
{
    QFETCH(bool, replaced);
    const QString target = m_dir->filePath(QStringLiteral("photo.png"));
    QVERIFY(solid(40, 30, Qt::red).save(target));
    Editor editor;
    start(editor, QSize(400, 300), solid(40, 30, Qt::red), target);
    drag(editor, {QPointF(5, 5), QPointF(20, 20)});
    const QByteArray newer = readAll(target) + QByteArray("written by another program");
    const QString staged = m_dir->filePath(QStringLiteral("staged"));
    Editor::FileSystem fileSystem;
    fileSystem.beforeCommit = [newer, replaced, staged](const QString &path) {
        QFile file(replaced ? staged : path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(newer);
        file.close();
        if (replaced)
            std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData());
    };
    Editor::setFileSystemForTest(fileSystem);
    QSignalSpy saved(&editor, &Editor::saved);
    ModalWatch watch;
    const auto message = onMessage(watch);
    QVERIFY(!editor.saveOriginal());
    QVERIFY2(message->contains(QStringLiteral("Another program changed this file while it was being saved, so it was "
                                              "not overwritten. Your edits are still open.")),
             qPrintable(message->join(QLatin1Char('|'))));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(readAll(target), newer);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("photo.png")}));
    QVERIFY(editor.needsSave());

    // Asked again, the user overwrites the newer file.
    Editor::setFileSystemForTest({});
    QVERIFY(editor.saveOriginal());
    QCOMPARE(saved.count(), 1);
    QVERIFY(readAll(target) != newer);
    QVERIFY(!editor.needsSave());
}

void TestImageEditorSave::folderThatCannotBeOpened()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(40, 30, Qt::red), m_dir->filePath(QStringLiteral("photo.png")));
    ImageEditorTestAccess access(editor);
    ModalWatch watch;
    const auto message = onMessage(watch);
    QVERIFY(!access.saveToPath(m_dir->filePath(QStringLiteral("missing/folder/out.png"))));
    // The heading, then the save file's own error text.
    const int heading = message->indexOf(QStringLiteral("Save failed"));
    QVERIFY(heading >= 0);
    QVERIFY(message->size() > heading + 1 && !message->at(heading + 1).isEmpty());
}

void TestImageEditorSave::saveAsMovesTheDocument()
{
    Editor editor;
    showPage(editor, QSize(400, 300));
    const QString original = m_dir->filePath(QStringLiteral("photo.png"));
    QVERIFY(solid(40, 30, Qt::red).save(original));
    const QByteArray originalBytes = readAll(original);
    editor.begin(solid(40, 30, Qt::red), original);
    ImageEditorTestAccess access(editor);
    drag(editor, {QPointF(5, 5), QPointF(20, 20)});
    QSignalSpy saved(&editor, &Editor::saved);
    QDir::setCurrent(m_dir->path());
    ModalWatch watch;
    onSaveDialog(watch, [&](QFileDialog *dialog) {
        typeName(dialog, QStringLiteral("copy.png"));
        static_cast<QDialog *>(dialog)->accept();
    });
    QVERIFY(editor.saveAs());
    const QString copy = QDir(m_dir->path()).absoluteFilePath(QStringLiteral("copy.png"));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.last().first().toString(), copy);
    QVERIFY(QFileInfo(saved.last().first().toString()).isAbsolute());
    QCOMPARE(access.path(), copy);
    QVERIFY(!editor.needsSave());
    QVERIFY(editor.canOverwrite());

    // The next change and overwrite go to the new file; the first document is left as it was.
    drag(editor, {QPointF(25, 5), QPointF(35, 25)});
    QVERIFY(editor.needsSave());
    QVERIFY(editor.saveOriginal());
    QCOMPARE(saved.count(), 2);
    QCOMPARE(saved.last().first().toString(), copy);
    QCOMPARE(readAll(original), originalBytes);
    QCOMPARE(QImage(copy).convertToFormat(QImage::Format_RGB32), editor.image().convertToFormat(QImage::Format_RGB32));

    // A relative path is reported absolute.
    QVERIFY(access.saveToPath(QStringLiteral("relative.png")));
    QCOMPARE(saved.last().first().toString(), QDir(m_dir->path()).absoluteFilePath(QStringLiteral("relative.png")));
}

void TestImageEditorSave::pngIsCompressed()
{
    Editor editor;
    editor.begin(solid(800, 600, QColor(30, 120, 200)), m_dir->filePath(QStringLiteral("photo.png")));
    ImageEditorTestAccess access(editor);
    const QString target = m_dir->filePath(QStringLiteral("flat.png"));
    QVERIFY(access.exportToFile(target, nullptr));
    // Stored uncompressed it would take 800 x 600 x 3 bytes and more.
    QVERIFY2(QFileInfo(target).size() < 20000, qPrintable(QString::number(QFileInfo(target).size())));
    QCOMPARE(QImage(target).pixelColor(400, 300), QColor(30, 120, 200));
}

void TestImageEditorSave::jpegQuality()
{
    Editor editor;
    editor.begin(photo(400, 300), m_dir->filePath(QStringLiteral("photo.png")));
    ImageEditorTestAccess access(editor);
    const QString target = m_dir->filePath(QStringLiteral("out.jpeg"));
    QVERIFY(access.exportToFile(target, nullptr));
    QCOMPARE(formatOf(target), QByteArray("jpeg"));
    // Quality 95 is much larger than the writer's default of 75.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(editor.image().save(&buffer, "jpg"));
    QVERIFY(QFileInfo(target).size() > buffer.size() * 1.3);
}

// JPEG cannot keep transparency: transparent parts come out white, so dark text drawn there stays readable,
// and the source's text entries do not travel into the JPEG's comments.
void TestImageEditorSave::jpegOfATransparentImage()
{
    QImage picture(240, 120, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.fillRect(QRect(0, 0, 60, 120), QColor(30, 120, 200));
        QFont font;
        font.setPixelSize(60);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(70, 0, 170, 120), Qt::AlignCenter, QStringLiteral("HEX"));
    }
    picture.setText(QStringLiteral("Comment"), QStringLiteral("private note from the source"));
    Editor editor;
    editor.begin(picture, m_dir->filePath(QStringLiteral("scan.png")));
    ImageEditorTestAccess access(editor);
    const QString target = m_dir->filePath(QStringLiteral("scan.jpg"));
    QVERIFY(access.exportToFile(target, nullptr));
    QCOMPARE(formatOf(target), QByteArray("jpeg"));

    const QImage saved(target);
    QVERIFY(!saved.isNull());
    QVERIFY2(qGray(saved.pixel(235, 5)) > 245, "transparent corner is white");
    int darkest = 255;
    for (int y = 0; y < saved.height(); ++y) {
        for (int x = 70; x < saved.width(); ++x)
            darkest = qMin(darkest, qGray(saved.pixel(x, y)));
    }
    QVERIFY2(darkest < 40, "black text on transparency stays readable");
    const QColor opaque = saved.pixelColor(30, 60);
    QVERIFY(qAbs(opaque.blue() - 200) < 12 && qAbs(opaque.red() - 30) < 12);
    QVERIFY(!readAll(target).contains("private note"));
    QVERIFY(QImageReader(target).textKeys().isEmpty());

    // A PNG keeps the transparency.
    const QString png = m_dir->filePath(QStringLiteral("scan-edited.png"));
    QVERIFY(access.exportToFile(png, nullptr));
    QCOMPARE(QImage(png).pixelColor(235, 5).alpha(), 0);
}

// The window's thread only takes a snapshot of the edit: the picture is flattened once, by the save's worker,
// and that picture is the one handed on after the save.
void TestImageEditorSave::saveFlattensOnItsWorker()
{
    Editor editor;
    const QString document = m_dir->filePath(QStringLiteral("photo.png"));
    QVERIFY(canvas_test::photo(400, 300).save(document));
    editor.begin(QImage(document), document);
    ImageEditorTestAccess access(editor);
    access.setElements({element(Editor::Rectangle, QPointF(20, 20), QPointF(120, 90)),
                        element(Editor::Mosaic, QPointF(150, 40), QPointF(260, 160), Qt::white, 4),
                        textElement(QPointF(40, 180), QStringLiteral("Harbour"))});
    QThread *const window = QThread::currentThread();
    QAtomicInt onWindowThread = 0, elsewhere = 0;
    Editor::setFlattenHookForTest([&] { (QThread::currentThread() == window ? onWindowThread : elsewhere).ref(); });
    QVERIFY(editor.saveOriginal());
    QCOMPARE(onWindowThread.loadRelaxed(), 0);
    QCOMPARE(elsewhere.loadRelaxed(), 1);
    Editor::setFlattenHookForTest({});
    QCOMPARE(editor.savedPicture(), editor.image());
}

// Only where the elements drew is the picture compared with the photo: whatever each kind of element paints,
// up to the picture's edges, reaches the file, and every other pixel keeps the value the file stored.
void TestImageEditorSave::savedFileHoldsEveryDrawnPixel_data()
{
    QTest::addColumn<Element>("drawn");
    QTest::newRow("rectangle, wide stroke") << element(Editor::Rectangle, QPointF(30.5, 20.5), QPointF(90.3, 70.7),
                                                       Qt::yellow, 21);
    QTest::newRow("ellipse") << element(Editor::Ellipse, QPointF(60, 40), QPointF(200, 150), Qt::blue, 7);
    QTest::newRow("arrow") << element(Editor::Arrow, QPointF(300, 250), QPointF(120, 60), Qt::green, 7);
    Element pen = element(Editor::Pen, QPointF(10, 290), QPointF(390, 10), Qt::magenta, 12);
    pen.points = {QPointF(10, 290), QPointF(200, 5), QPointF(395, 150), QPointF(390, 10)};
    QTest::newRow("pen") << pen;
    QTest::newRow("text with descenders and overhang")
        << textElement(QPointF(5, 200), QStringLiteral("fjord Wyg/}|"), 60, QColor(250, 250, 250));
    QTest::newRow("mosaic past the edge") << element(Editor::Mosaic, QPointF(300, 200), QPointF(480, 360), Qt::white, 7);
}

void TestImageEditorSave::savedFileHoldsEveryDrawnPixel()
{
    QFETCH(Element, drawn);
    // Noise under the drawing, so that every pixel an element paints differs from the photo's.
    QImage picture = canvas_test::photo(400, 300);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] ^= ((x * 7 + y * 13) % 5) * 0x010101u;
    }
    const QString document = m_dir->filePath(QStringLiteral("noisy.png"));
    QVERIFY(picture.save(document));
    Editor editor;
    editor.begin(QImage(document), document);
    ImageEditorTestAccess(editor).setElements({drawn});
    const QImage expected = editor.image().convertToFormat(QImage::Format_RGB32);
    QVERIFY(expected != picture);
    QVERIFY(editor.saveOriginal());
    const QImage written = storedValues(document);
    QCOMPARE(written.size(), expected.size());
    for (int y = 0; y < written.height(); ++y) {
        for (int x = 0; x < written.width(); ++x) {
            if (written.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3 in the file, %4 in the edit")
                                     .arg(x)
                                     .arg(y)
                                     .arg(rgbText(written.pixel(x, y)), rgbText(expected.pixel(x, y)))));
        }
    }
}

// The file is encoded on a worker: while it is written the window keeps handling its events and shows that
// it is busy, and a close that arrives meanwhile waits until the file is in place.
void TestImageEditorSave::saveKeepsTheWindowResponsive()
{
    QWidget window;
    auto *editor = new Editor(&window);
    window.resize(400, 300);
    editor->resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    editor->begin(photo(400, 300), m_dir->filePath(QStringLiteral("photo.png")));
    ImageEditorTestAccess access(*editor);

    // The last step of the save waits until the window has been seen working.
    QSemaphore seen;
    Editor::FileSystem fileSystem;
    fileSystem.commit = [&seen](QSaveFile &file) {
        if (!seen.tryAcquire(1, 30000))
            return false;
        return file.commit();
    };
    Editor::setFileSystemForTest(fileSystem);
    bool noteShown = false;
    bool stillOpen = false;
    QTimer tick;
    tick.setInterval(10);
    connect(&tick, &QTimer::timeout, &window, [&] {
        auto *note = editor->findChild<QLabel *>(QStringLiteral("imageEditorSavingNote"));
        if (!note || !note->isVisible())
            return;
        noteShown = true;
        QVERIFY(saveScreen(editor->grab().toImage(),
                           QStringLiteral("editor_saving_%1").arg(viewer_theme::modeStorage())));
        window.close();
        stillOpen = window.isVisible();
        tick.stop();
        seen.release();
    });
    tick.start();
    const QString target = m_dir->filePath(QStringLiteral("large.png"));
    QVERIFY(access.exportToFile(target, nullptr));
    QVERIFY(noteShown);
    QVERIFY2(stillOpen, "a close waits for the save");
    QVERIFY(QFileInfo(target).size() > 0);
    QCOMPARE(QImage(target).size(), QSize(400, 300));
    QVERIFY(!editor->findChild<QLabel *>(QStringLiteral("imageEditorSavingNote")));
    // Then the held close goes through.
    QTRY_VERIFY(!window.isVisible());
}

void TestImageEditorSave::canOverwrite_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("readOnly");
    QTest::addColumn<bool>("expected");
    QTest::newRow("writable png") << "photo.png" << "" << true;
    QTest::newRow("writable jpeg") << "photo.JPEG" << "" << true;
    QTest::newRow("read-only file") << "photo.png" << "file" << false;
    QTest::newRow("read-only folder") << "photo.png" << "folder" << false;
    QTest::newRow("suffix with no writer") << "photo.heic" << "" << false;
    QTest::newRow("missing file") << "" << "" << false;
}

void TestImageEditorSave::canOverwrite()
{
    QFETCH(QString, name);
    QFETCH(QString, readOnly);
    QFETCH(bool, expected);
    const QString path = m_dir->filePath(name.isEmpty() ? QStringLiteral("gone.png") : name);
    if (!name.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString folder = QDir(m_dir->path()).absolutePath();
    const QString file = QFileInfo(path).absoluteFilePath();
    Editor::FileSystem fileSystem;
    fileSystem.isWritable = [=](const QString &checked) {
        if (readOnly == QLatin1String("file"))
            return checked != file;
        if (readOnly == QLatin1String("folder"))
            return checked != folder;
        return true;
    };
    Editor::setFileSystemForTest(fileSystem);
    Editor editor;
    editor.begin(solid(40, 30, Qt::red), path);
    QCOMPARE(editor.canOverwrite(), expected);
}

void TestImageEditorSave::saveOriginalRefusedWhenNotAllowed()
{
    Editor editor;
    const QString path = m_dir->filePath(QStringLiteral("photo.heic"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("heic bytes");
    file.close();
    editor.begin(solid(40, 30, Qt::red), path);
    QSignalSpy saved(&editor, &Editor::saved);
    QVERIFY(!editor.saveOriginal());
    QCOMPARE(saved.count(), 0);
    QCOMPARE(readAll(path), QByteArray("heic bytes"));
}

void TestImageEditorSave::copyIncludesTypedText()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(100, 60, Qt::black), m_dir->filePath(QStringLiteral("photo.png")));
    ImageEditorTestAccess access(editor);
    const QImage before = editor.image();
    access.setTool(Editor::Text);
    click(editor, QPointF(10, 5));
    QTest::keyClicks(access.textInput(), QStringLiteral("Hi"));
    QGuiApplication::clipboard()->clear();
    clipboard_picture::CodingWatch watch;
    access.actionButtons().at(2)->click();
    QVERIFY(access.textInput()->isHidden());
    // The picture reaches the clipboard once its PNG is coded, off the GUI thread.
    QTRY_VERIFY_WITH_TIMEOUT(!clipboard_picture::pasted().isNull(), 60000);
    QVERIFY(watch.codings() >= 1);
    QCOMPARE(watch.onGuiThread(), 0);
    const QImage copied = clipboard_picture::pasted();
    QCOMPARE(copied.size(), QSize(100, 60));
    QVERIFY(copied.convertToFormat(QImage::Format_RGB32) != before);
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), editor.image().convertToFormat(QImage::Format_RGB32));
}

void TestImageEditorSave::refusesWithoutImage()
{
    Editor editor;
    QVERIFY(!editor.saveAs());
    QVERIFY(!editor.saveOriginal());
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    editor.copyImage();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

void TestImageEditorSave::endToEnd()
{
    // Draw, crop, undo the crop, save as PNG, reopen the file.
    Editor editor;
    showPage(editor, QSize(600, 450));
    const QString document = m_dir->filePath(QStringLiteral("trip.jpg"));
    QVERIFY(photo(300, 200).save(document));
    editor.begin(QImage(document), document);
    ImageEditorTestAccess access(editor);
    access.toolButtons().at(Editor::Arrow)->click();
    drag(editor, {QPointF(30, 150), QPointF(120, 60), QPointF(200, 40)});
    access.toolButtons().at(Editor::Mosaic)->click();
    drag(editor, {QPointF(200, 20), QPointF(280, 90)});
    access.toolButtons().at(Editor::Crop)->click();
    drag(editor, {QPointF(20, 20), QPointF(250, 180)});
    key(&editor, Qt::Key_Return);
    QCOMPARE(access.crop(), QRect(20, 20, 230, 160));
    editor.undo();
    QCOMPARE(access.crop(), QRect(0, 0, 300, 200));
    QCOMPARE(access.elements().size(), 2);
    const QImage flattened = editor.image();
    ModalWatch watch;
    onSaveDialog(watch, [&](QFileDialog *dialog) { static_cast<QDialog *>(dialog)->accept(); });
    QVERIFY(editor.saveAs());
    const QString written = m_dir->filePath(QStringLiteral("trip-edited.png"));
    const QImage reopened(written);
    QCOMPARE(reopened.size(), QSize(300, 200));
    QCOMPARE(reopened.convertToFormat(QImage::Format_RGB32), flattened.convertToFormat(QImage::Format_RGB32));
    QVERIFY(!editor.needsSave());
    QCOMPARE(readAll(document).left(2), QByteArray("\xff\xd8"));
}

// An edited photo keeps its EXIF, XMP and colour profile, overwritten in place or saved under another name,
// as JPEG or PNG, and its thumbnail is made anew, lying as the copy's pixels do. A JPEG keeps the original's coded blocks, stored as they were,
// and so its orientation; a PNG is stored upright and says orientation 1.
void TestImageEditorSave::keepsThePhotosMetadata_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("overwrite") << QString();
    QTest::newRow("save as JPEG") << QStringLiteral("camera-edited.jpg");
    QTest::newRow("save as PNG") << QStringLiteral("camera-edited.png");
}

void TestImageEditorSave::keepsThePhotosMetadata()
{
    QFETCH(QString, target);
    const QString document = cameraPhoto(m_dir->path());
    QVERIFY(!document.isEmpty());
    const QByteArray profile = exiv2({QStringLiteral("-pC"), document});
    QCOMPARE(profile, QColorSpace(QColorSpace::DisplayP3).iccProfile());
    QVERIFY(metadataTags(document).contains(QStringLiteral("Exif.Thumbnail.JPEGInterchangeFormat")));
    const LoadedImage opened = loadViewerImage(document, 4096, 256 << 20, false, CancelFlag());
    QCOMPARE(opened.image.size(), QSize(80, 120));

    Editor editor;
    editor.begin(opened.image, document);
    ImageEditorTestAccess access(editor);
    access.crop() = QRect(0, 0, 80, 100);
    const QString written = target.isEmpty() ? document : m_dir->filePath(target);
    QVERIFY(target.isEmpty() ? editor.saveOriginal() : access.saveToPath(written));

    const QMap<QString, QString> tags = metadataTags(written);
    const bool png = written.endsWith(QLatin1String(".png"));
    QCOMPARE(tags.value(QStringLiteral("Exif.Image.Orientation")), png ? QStringLiteral("top, left") : QStringLiteral("right, top"));
    QCOMPARE(tags.value(QStringLiteral("Exif.Photo.DateTimeOriginal")), QStringLiteral("2023:07:14 18:32:05"));
    QCOMPARE(tags.value(QStringLiteral("Exif.Image.Copyright")), QStringLiteral("Holiday Owner"));
    QCOMPARE(tags.value(QStringLiteral("Exif.GPSInfo.GPSLatitude")), QStringLiteral("48deg 51' 24\""));
    QCOMPARE(tags.value(QStringLiteral("Exif.GPSInfo.GPSLongitude")), QStringLiteral("2deg 21' 3\""));
    QCOMPARE(tags.value(QStringLiteral("Xmp.dc.title")), QStringLiteral("lang=\"x-default\" Harbour at dusk"));
    // The old 16x12 thumbnail of the stored pixels: on its side as they are in the JPEG, upright in the PNG.
    const QByteArray thumbnail = exiftool({QStringLiteral("-b"), QStringLiteral("-IFD1:ThumbnailImage"), written});
    QCOMPARE(QImage::fromData(thumbnail, "JPEG").size(), png ? QSize(12, 16) : QSize(16, 12));
    QVERIFY(thumbnail != readAll(m_dir->filePath(QStringLiteral("camera-thumb.jpg"))));
    QCOMPARE(exiv2({QStringLiteral("-pC"), written}), profile);
    QCOMPARE(editor.saveNotice(), QString());
    if (!png) {
        const ExifMetadata exif = readExifMetadata(written);
        QCOMPARE(exif.orientation, 6);
        QCOMPARE(exif.captureTime, QDateTime(QDate(2023, 7, 14), QTime(18, 32, 5)));
    }

    // The pixels are upright and their colours come back as they were shown.
    const LoadedImage reopened = loadViewerImage(written, 4096, 256 << 20, false, CancelFlag());
    QCOMPARE(reopened.image.size(), QSize(80, 100));
    for (const QPoint &at : {QPoint(40, 20), QPoint(40, 80)}) {
        const QColor was = opened.image.pixelColor(at), now = reopened.image.pixelColor(at);
        QVERIFY2(qAbs(was.red() - now.red()) <= 3 && qAbs(was.green() - now.green()) <= 3 && qAbs(was.blue() - now.blue()) <= 3,
                 qPrintable(QStringLiteral("%1 was %2, now %3").arg(at.y()).arg(was.name(), now.name())));
    }
}

// Blocks too large for one JPEG segment are kept: the colour profile split over several segments, the XMP
// as a standard packet and extended segments.
void TestImageEditorSave::keepsTheMetadataThatFits_data()
{
    QTest::addColumn<bool>("history");
    QTest::newRow("XMP history too large") << true;
    QTest::newRow("XMP too large") << false;
}

void TestImageEditorSave::keepsTheMetadataThatFits()
{
    QFETCH(bool, history);
    const QByteArray exif = cameraExif(m_dir->path());
    QVERIFY(!exif.isEmpty());
    const QByteArray xmp = largeXmp(history);
    QVERIFY2(xmp.size() > 150000, QByteArray::number(xmp.size()));
    const QByteArray profile = largeProfile();
    const QString document = m_dir->filePath(QStringLiteral("large-xmp.png"));
    QVERIFY(savePngWithChunks(photo(120, 80), document,
                              pngChunk("iCCP", QByteArray("Large\0\0", 7) + zlibStream(profile)) + pngChunk("eXIf", exif)
                                  + pngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp)));
    QCOMPARE(metadataTags(document).value(QStringLiteral("Exif.Image.Make")), QStringLiteral("Canon"));

    Editor editor;
    editor.begin(loadViewerImage(document, 4096, 256 << 20, false, CancelFlag()).image, document);
    ImageEditorTestAccess access(editor);
    access.crop() = QRect(0, 0, 100, 80);
    const QString written = m_dir->filePath(QStringLiteral("large-xmp-edited.jpg"));
    QVERIFY(access.saveToPath(written));
    QCOMPARE(formatOf(written), QByteArray("jpeg"));

    const QMap<QString, QString> tags = metadataTags(written);
    QCOMPARE(tags.value(QStringLiteral("Exif.Image.Make")), QStringLiteral("Canon"));
    QCOMPARE(tags.value(QStringLiteral("Exif.Image.Model")), QStringLiteral("EOS 5D"));
    QCOMPARE(tags.value(QStringLiteral("Exif.Image.Artist")), QStringLiteral("Jane Doe"));
    QCOMPARE(tags.value(QStringLiteral("Exif.Photo.DateTimeOriginal")), QStringLiteral("2023:07:14 18:32:05"));
    QCOMPARE(tags.value(QStringLiteral("Exif.GPSInfo.GPSLatitude")), QStringLiteral("48deg 51' 24\""));
    QCOMPARE(exiv2({QStringLiteral("-pC"), written}), profile);
    // The XMP is stored as a standard packet with the small properties and extended segments with the large
    // one; exiftool joins them again.
    QCOMPARE(tags.value(QStringLiteral("Xmp.xmpNote.HasExtendedXMP")).size(), 32);
    if (history) {
        QCOMPARE(tags.value(QStringLiteral("Xmp.dc.title")), QStringLiteral("lang=\"x-default\" Harbour at dusk"));
        const QByteArray saves = exiftool({QStringLiteral("-m"), QStringLiteral("-s3"), QStringLiteral("-sep"),
                                           QStringLiteral("|"), QStringLiteral("-XMP-xmpMM:HistoryInstanceID"), written});
        QCOMPARE(saves.trimmed().split('|').size(), 2500);
    } else {
        const QByteArray description = exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Description"), written});
        QCOMPARE(description.trimmed(), QByteArray(155000, 'x'));
    }
    QCOMPARE(editor.saveNotice(), QString());

    // A save that keeps everything has nothing to say.
    QVERIFY(access.saveToPath(m_dir->filePath(QStringLiteral("large-xmp-edited.png"))));
    QCOMPARE(editor.saveNotice(), QString());
}

// A PNG's text chunks and a JPEG's comment stay with the picture: in chunks of their own in a PNG, in the
// JPEG's comment and the EXIF and XMP fields that mean the same in a JPEG.
void TestImageEditorSave::keepsTextMetadata_data()
{
    QTest::addColumn<bool>("fromPng");
    QTest::addColumn<QString>("target");
    QTest::newRow("PNG text, overwrite") << true << QString();
    QTest::newRow("PNG text, save as PNG") << true << QStringLiteral("harbour-edited.png");
    QTest::newRow("PNG text, save as JPEG") << true << QStringLiteral("harbour-edited.jpg");
    QTest::newRow("JPEG comment, overwrite") << false << QString();
    QTest::newRow("JPEG comment, save as PNG") << false << QStringLiteral("pier-edited.png");
}

void TestImageEditorSave::keepsTextMetadata()
{
    QFETCH(bool, fromPng);
    QFETCH(QString, target);
    QString document;
    if (fromPng) {
        document = pngWithText(m_dir->path());
        QVERIFY(!document.isEmpty());
        QCOMPARE(pngText(document), pngTexts());
    } else {
        document = m_dir->filePath(QStringLiteral("pier.jpg"));
        QVERIFY(photo(120, 80).save(document, "JPEG"));
        QVERIFY(!exiv2({QStringLiteral("-c"), jpegComment(), document}).isNull());
    }
    QVERIFY(!exiv2({QStringLiteral("-pc"), document}).trimmed().isEmpty());

    Editor editor;
    editor.begin(loadViewerImage(document, 4096, 256 << 20, false, CancelFlag()).image, document);
    ImageEditorTestAccess access(editor);
    access.crop() = QRect(0, 0, 100, 80);
    const QString written = target.isEmpty() ? document : m_dir->filePath(target);
    QVERIFY(target.isEmpty() ? editor.saveOriginal() : access.saveToPath(written));
    QCOMPARE(editor.saveNotice(), QString());

    const QString comment = QString::fromUtf8(exiv2({QStringLiteral("-pc"), written})).trimmed();
    if (!fromPng && written.endsWith(QLatin1String(".jpg"))) {
        QCOMPARE(comment, jpegComment());
    } else if (!fromPng) {
        QCOMPARE(pngText(written).value(QStringLiteral("Comment")), jpegComment());
    } else if (written.endsWith(QLatin1String(".png"))) {
        QCOMPARE(pngText(written), pngTexts());
        // The metadata library reads a PNG's Description as its comment.
        QCOMPARE(comment, pngTexts().value(QStringLiteral("Description")));
    } else {
        const QMap<QString, QString> tags = metadataTags(written);
        QCOMPARE(tags.value(QStringLiteral("Exif.Image.Artist")), QStringLiteral("Jane Doe"));
        QCOMPARE(tags.value(QStringLiteral("Exif.Image.Copyright")), QStringLiteral("\u00a9 2023 Jane Doe"));
        QCOMPARE(tags.value(QStringLiteral("Exif.Image.ImageDescription")), QStringLiteral("Boote am Hafen \u2013 Abend"));
        QCOMPARE(tags.value(QStringLiteral("Exif.Image.Software")), QStringLiteral("Paint 3"));
        QCOMPARE(tags.value(QStringLiteral("Exif.Photo.UserComment")), QStringLiteral("charset=Ascii Shot from the pier"));
        QCOMPARE(tags.value(QStringLiteral("Xmp.dc.title")), QStringLiteral("lang=\"x-default\" Harbour at dusk"));
        QCOMPARE(tags.value(QStringLiteral("Xmp.dc.creator")), QStringLiteral("Jane Doe"));
        QCOMPARE(tags.value(QStringLiteral("Xmp.dc.description")),
                 QStringLiteral("lang=\"x-default\" Boote am Hafen \u2013 Abend"));
        QCOMPARE(tags.value(QStringLiteral("Xmp.dc.rights")), QStringLiteral("lang=\"x-default\" \u00a9 2023 Jane Doe"));
        QCOMPARE(comment, QStringLiteral("Shot from the pier"));
    }
}

// Colours of a wide-gamut photo that sRGB cannot show stay as the file stored them wherever the edit drew
// nothing; only what was drawn is converted into the photo's colour space, whose profile the file keeps.
void TestImageEditorSave::untouchedColoursKeepTheirStoredValues_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QRect>("crop");       // over the turned picture; empty: none
    QTest::addColumn<QString>("target");   // empty: overwrite
    QTest::newRow("Adobe RGB JPEG, overwrite") << rgb_profiles::adobeRgb() << "camera.jpg" << 0 << QRect() << QString();
    QTest::newRow("Display P3 JPEG, overwrite") << rgb_profiles::displayP3() << "phone.jpg" << 0 << QRect() << QString();
    QTest::newRow("Adobe RGB PNG, overwrite") << rgb_profiles::adobeRgb() << "scan.png" << 0 << QRect() << QString();
    QTest::newRow("Display P3 PNG turned around and cropped, as JPEG")
        << rgb_profiles::displayP3() << "phone.png" << 180 << QRect(100, 50, 1000, 700) << "phone-edited.jpg";
    QTest::newRow("Adobe RGB JPEG turned right, as PNG")
        << rgb_profiles::adobeRgb() << "camera.jpg" << 90 << QRect() << "camera-edited.png";
    QTest::newRow("Display P3 HEIC, as JPEG") << rgb_profiles::displayP3() << "phone.heic" << 0 << QRect()
                                              << "phone-edited.jpg";
}

void TestImageEditorSave::untouchedColoursKeepTheirStoredValues()
{
    QFETCH(QByteArray, profile);
    QFETCH(QString, document);
    QFETCH(int, turn);
    QFETCH(QRect, crop);
    QFETCH(QString, target);
    QVERIFY(QColorSpace::fromIccProfile(profile).isValid());
    const QString path = wideGamutPhoto(m_dir->filePath(document), profile);
    QVERIFY(!path.isEmpty());
    QCOMPARE(exiv2({QStringLiteral("-pC"), path}), profile);
    const QImage original = storedValues(path);
    QCOMPARE(original.pixel(300, 200), qRgb(30, 200, 31));

    const QImage shown = loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image;
    Editor editor;
    editor.begin(shown.transformed(QTransform().rotate(turn)), path, turn);
    ImageEditorTestAccess access(editor);
    if (!crop.isEmpty())
        access.crop() = crop;
    access.elements() << element(Editor::Rectangle, QPointF(300, 250), QPointF(500, 400), QColor(240, 60, 50), 8);
    const QImage edited = editor.image();
    const QString written = target.isEmpty() ? path : m_dir->filePath(target);
    QVERIFY(target.isEmpty() ? editor.saveOriginal() : access.saveToPath(written));
    QCOMPARE(exiv2({QStringLiteral("-pC"), written}), profile);

    // Far from the edit, every quarter holds the values the photo stored, up to the noise of encoding.
    const QImage saved = storedValues(written);
    QCOMPARE(saved.size(), edited.size());
    const QTransform turned = QTransform().rotate(turn);
    const QRect whole = turned.mapRect(original.rect());
    const QPoint offset = crop.isEmpty() ? QPoint() : crop.topLeft();
    for (const QPointF &fraction : {QPointF(0.2, 0.2), QPointF(0.8, 0.2), QPointF(0.2, 0.85), QPointF(0.85, 0.85)}) {
        const QPoint at(int(fraction.x() * saved.width()), int(fraction.y() * saved.height()));
        // Back into the stored picture: undo the crop, then the turn.
        const QPointF inTurned = QPointF(at + offset) + QPointF(whole.topLeft()) + QPointF(0.5, 0.5);
        const QPoint stored = turned.inverted().map(inTurned).toPoint();
        const QRgb was = original.pixel(qBound(0, stored.x(), original.width() - 1), qBound(0, stored.y(), original.height() - 1));
        QVERIFY2(near(saved.pixel(at), was, 4),
                 qPrintable(QStringLiteral("at %1, %2: stored %3, saved %4")
                                .arg(at.x()).arg(at.y()).arg(rgbText(was), rgbText(saved.pixel(at)))));
    }
    // What was drawn is there, in the colour it was drawn in.
    const QImage reopened = loadViewerImage(written, 4096, 256 << 20, false, CancelFlag()).image;
    const QPoint stroke(300, 325);
    QVERIFY2(near(reopened.pixel(stroke), edited.pixel(stroke), 8),
             qPrintable(rgbText(reopened.pixel(stroke)) + QStringLiteral(" for ") + rgbText(edited.pixel(stroke))));
}

// The user overwrites a wide-gamut photo that another program retouched during the edit: the saved picture
// is the one the editor showed, with none of the newer file's pixels, also where the two look alike.
void TestImageEditorSave::overwritingANewerFileTakesNoPixelsOfIt()
{
    const QString path = wideGamutPhoto(m_dir->filePath(QStringLiteral("camera.jpg")), rgb_profiles::adobeRgb());
    QVERIFY(!path.isEmpty());
    Editor editor;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image, path);
    ImageEditorTestAccess access(editor);
    access.elements() << element(Editor::Rectangle, QPointF(700, 500), QPointF(900, 600));

    // Retouched elsewhere: a white patch in the green quarter, the rest as it was.
    const QString retouched = m_dir->filePath(QStringLiteral("retouched.jpg"));
    QVERIFY(QFile::copy(path, retouched));
    QImage newer(retouched);
    QPainter(&newer).fillRect(QRect(100, 100, 200, 200), Qt::white);
    QVERIFY(newer.save(retouched, "JPEG", 95));
    QVERIFY(!exiftool({QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-overwrite_original"),
                       QStringLiteral("-ICC_Profile<=") + path + QStringLiteral(".icc"), retouched})
                 .isNull());
    QVERIFY(std::rename(QFile::encodeName(retouched).constData(), QFile::encodeName(path).constData()) == 0);

    QVERIFY(editor.saveOriginal());
    const QImage saved = loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image;
    const QColor patch = saved.pixelColor(200, 200);
    QVERIFY2(patch.green() > 150 && patch.red() < 60 && patch.blue() < 60, qPrintable(patch.name()));
}

// The print resolution the picture declares, in its JFIF header, pHYs chunk, EXIF or TIFF tags, goes into the
// saved picture's header and EXIF; after a quarter turn across and down change places.
void TestImageEditorSave::keepsThePrintResolution_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("xDpi");
    QTest::addColumn<int>("yDpi");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QString>("target");   // empty: overwrite
    QTest::addColumn<QString>("header");   // as exiftool reads the written header
    QTest::addColumn<QString>("exif");     // the written EXIF's; empty when it has none
    QTest::newRow("JPEG 300 dpi, overwrite") << "jpg" << 300 << 300 << 0 << QString() << "300 300" << "300 300";
    QTest::newRow("JPEG 300 by 150 dpi, turned right") << "jpg" << 300 << 150 << 90 << QString() << "150 300" << "150 300";
    QTest::newRow("JPEG 300 by 150 dpi, turned around") << "jpg" << 300 << 150 << 180 << QString() << "300 150" << "300 150";
    QTest::newRow("JPEG with EXIF alone, as PNG") << "jpg-exif" << 300 << 300 << 0 << "printed-edited.png" << "11811 11811"
                                                  << "300 300";
    QTest::newRow("PNG 300 dpi, overwrite") << "png" << 300 << 300 << 0 << QString() << "11811 11811" << QString();
    QTest::newRow("PNG 300 by 150 dpi, turned left, as JPEG") << "png" << 300 << 150 << 270 << "printed-edited.jpg"
                                                              << "150 300" << QString();
    QTest::newRow("TIFF 300 dpi, as PNG") << "tif" << 300 << 300 << 0 << "printed-edited.png" << "11811 11811" << QString();
    // A picture that declares no resolution is saved declaring none: a JFIF header with the pixels' aspect
    // ratio alone, no pHYs chunk.
    QTest::newRow("JPEG without resolution, overwrite") << "jpg-none" << 0 << 0 << 0 << QString() << "1 1" << QString();
    QTest::newRow("PNG without resolution, overwrite") << "png-none" << 0 << 0 << 0 << QString() << "" << QString();
    QTest::newRow("PNG without resolution, as JPEG") << "png-none" << 0 << 0 << 0 << "printed-edited.jpg" << "1 1"
                                                     << QString();
}

void TestImageEditorSave::keepsThePrintResolution()
{
    QFETCH(QString, kind);
    QFETCH(int, xDpi);
    QFETCH(int, yDpi);
    QFETCH(int, turn);
    QFETCH(QString, target);
    QFETCH(QString, header);
    QFETCH(QString, exif);
    const QString path = picturePrintedAt(m_dir->path(), kind, xDpi, yDpi);
    QVERIFY(!path.isEmpty());
    if (kind == QLatin1String("jpg") || kind == QLatin1String("png"))
        QCOMPARE(printResolution(path, false),
                 kind == QLatin1String("png") ? QStringLiteral("%1 %2").arg(qRound(xDpi / 0.0254)).arg(qRound(yDpi / 0.0254))
                                              : QStringLiteral("%1 %2").arg(xDpi).arg(yDpi));
    if (kind.endsWith(QLatin1String("-none")))
        QCOMPARE(printResolution(path, false), QString());

    const QImage shown = loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image;
    QVERIFY(!shown.isNull());
    Editor editor;
    editor.begin(shown.transformed(QTransform().rotate(turn)), path, turn);
    ImageEditorTestAccess access(editor);
    access.elements() << element(Editor::Rectangle, QPointF(10, 10), QPointF(40, 30));
    const QString written = target.isEmpty() ? path : m_dir->filePath(target);
    QVERIFY(target.isEmpty() ? editor.saveOriginal() : access.saveToPath(written));
    QCOMPARE(printResolution(written, false), header);
    if (!exif.isEmpty())
        QCOMPARE(printResolution(written, true), exif);
}

// Save as onto the document's own name replaces the document: when another program changed the file since the
// edit began, the user is asked as Overwrite asks, and "Keep editing" leaves the newer file as it is.
void TestImageEditorSave::saveAsOntoTheDocumentTakesTheOverwritePath_data()
{
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QString>("answer");   // the button pressed in the question; empty when none is expected
    QTest::addColumn<bool>("written");
    QTest::newRow("unchanged file") << false << QString() << true;
    QTest::newRow("newer file, overwritten") << true << QStringLiteral("editSaveOverwrite") << true;
    QTest::newRow("newer file, kept") << true << QStringLiteral("editSaveContinue") << false;
}

void TestImageEditorSave::saveAsOntoTheDocumentTakesTheOverwritePath()
{
    QFETCH(bool, newer);
    QFETCH(QString, answer);
    QFETCH(bool, written);
    const QString path = m_dir->filePath(QStringLiteral("photo.png"));
    QVERIFY(solid(120, 80, QColor(40, 90, 200)).save(path, "PNG"));
    Editor editor;
    editor.begin(QImage(path).convertToFormat(QImage::Format_RGB32), path);
    ImageEditorTestAccess access(editor);
    access.elements() << element(Editor::Rectangle, QPointF(10, 10), QPointF(50, 40), QColor(240, 30, 40), 6);
    if (newer) {
        const QString retouched = m_dir->filePath(QStringLiteral("retouched.png"));
        QVERIFY(solid(120, 80, QColor(250, 250, 20)).save(retouched, "PNG"));
        QVERIFY(std::rename(QFile::encodeName(retouched).constData(), QFile::encodeName(path).constData()) == 0);
    }
    const QByteArray before = readAll(path);

    ModalWatch watch;
    onSaveDialog(watch, [](QFileDialog *dialog) {
        typeName(dialog, QStringLiteral("photo.png"));
        static_cast<QDialog *>(dialog)->accept();
    });
    std::shared_ptr<const bool> asked;
    if (!answer.isEmpty()) {
        asked = watch.expect(QStringLiteral("editSaveNewerQuestion"), [answer](QDialog *dialog) {
            auto *button = dialog->findChild<QPushButton *>(answer);
            QVERIFY(button);
            button->click();
        });
    }
    // The file dialog's own "already exists" question is answered by the user's choice of the name.
    watch.expect(QStringLiteral("QMessageBox"), [](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box && box->button(QMessageBox::Yes));
        box->button(QMessageBox::Yes)->click();
    });
    QCOMPARE(editor.saveAs(), written);
    if (asked)
        QVERIFY(*asked);
    if (written) {
        QCOMPARE(QImage(path).pixelColor(100, 70), QColor(40, 90, 200));
        QVERIFY(!editor.needsSave());
    } else {
        QCOMPARE(readAll(path), before);
        QVERIFY(editor.needsSave());
    }
}

QTEST_MAIN(TestImageEditorSave)
#include "tst_imageeditorsave.moc"
