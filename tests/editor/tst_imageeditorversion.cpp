// The version an edit works from is the bytes its picture was decoded from: what happens to the file's stamp
// alone (a chmod, a link, a touch, the same bytes again) changes nothing, another program's bytes are never taken
// for it, the file a save wrote is the one a later Overwrite expects on disk while every save still takes the
// values of the version the edit began with, and a link that now leads elsewhere is not written.

#include "editortesthelpers.h"

#include "app/documentversion.h"
#include "editor/savedpixels.h"
#include "media/cancelflag.h"
#include "media/imagedecode.h"
#include "media/jpegencode.h"
#include "support/fixtureprogram.h"
#include "support/metadatafixtures.h"
#include "support/modalwatch.h"
#include "support/motionfixtures.h"
#include "support/photofixtures.h"
#include "support/pngfixture.h"
#include "support/rgbprofiles.h"

#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace editor_test;
using namespace photo_fixtures;
using Editor = ImageEditorWidget;
using metadata_fixtures::readAll;
using motionfixtures::writeFile;

namespace {

QImage shownImage(const QString &path)
{
    return loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image;
}

bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Puts a file's modification time back, as copying tools that keep times do.
bool setModifiedNs(const QString &path, qint64 ns)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ns / 1000000000), long(ns % 1000000000)}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

void drawRectangle(Editor &editor, const QRect &rect, const QColor &color = QColor(240, 30, 40))
{
    ImageEditorTestAccess(editor).elements()
        << element(Editor::Rectangle, rect.topLeft(), rect.bottomRight() + QPoint(1, 1), color, 6);
}

// The area an element may change: its rectangle grown by the stroke and its antialiasing.
QRect drawnArea(const QRect &rect)
{
    return rect.adjusted(-8, -8, 8, 8);
}

// A teal that sRGB cannot show, as a wide-gamut photo stores it.
constexpr QRgb kTeal = qRgb(20, 184, 160);

// The stored values of a file, exactly (no colour management): deeper ones as 16-bit, never premultiplied.
QImage exactValues(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_RGBA64);
}

// An Adobe RGB photo from the camera: the colour edges of a photo with a teal field in its middle, coded by cjpeg
// in 4:2:0 and given the profile by exiftool, as a camera's file would hold it.
QString adobeRgbJpeg(const QString &path)
{
    QImage picture = colourEdges(320, 240);
    QPainter(&picture).fillRect(QRect(32, 32, 256, 176), QColor(kTeal));
    const QString icc = path + QStringLiteral(".icc");
    if (cjpegPhoto(path, picture, QStringLiteral("2x2"), false).isEmpty()
        || !writeFile(icc, rgb_profiles::adobeRgb())
        || !exiftoolSet(path, {QStringLiteral("-ICC_Profile<=") + icc}))
        return QString();
    return path;
}

// A 16-bit Display P3 PNG: a teal field whose samples vary in their low bits, which no 8-bit picture holds.
QString deepDisplayP3Png(const QString &path)
{
    png_fixture::Picture png;
    png.width = 320;
    png.height = 240;
    png.colorType = png_fixture::Rgb;
    png.bitDepth = 16;
    png.iccProfile = rgb_profiles::displayP3();
    png.rows = [](int y, QByteArray &row) {
        for (int x = 0; x < 320; ++x) {
            const int noise = (x * 37 + y * 101) % 97;
            png_fixture::putSample(row, 3 * x, 16, qRed(kTeal) * 257 + noise);
            png_fixture::putSample(row, 3 * x + 1, 16, qGreen(kTeal) * 257 + 3 * noise);
            png_fixture::putSample(row, 3 * x + 2, 16, qBlue(kTeal) * 257 + 5 * noise);
        }
    };
    QString error;
    if (!png_fixture::write(path, png, &error)) {
        qWarning("%s", qPrintable(error));
        return QString();
    }
    return path;
}

} // namespace

class TestImageEditorVersion : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;

    QString file(const QString &name) const { return m_dir->filePath(name); }

    QString photo(const QString &name = QStringLiteral("photo.jpg"))
    {
        return cjpegPhoto(file(name), colourEdges(320, 240), QStringLiteral("2x2"), false);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        isolateSettings(m_settings.path());
    }

    void init()
    {
        resetTheme();
        Editor::setFileSystemForTest({});
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        Editor::setFileSystemForTest({});
        delete m_dir;
        m_dir = nullptr;
    }

    // What happens to the file's stamp while it is shown, before Edit, leaves the version: the edit keeps every
    // coded block outside the drawing and is asked no question about a newer file.
    void harmlessChangesKeepTheVersion_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("renamed") << "rename";
        QTest::newRow("permissions changed") << "chmod";
        QTest::newRow("a new hard link") << "link";
        QTest::newRow("touched") << "touch";
        QTest::newRow("the same bytes delivered again through a rename") << "again";
    }

    void harmlessChangesKeepTheVersion()
    {
        QFETCH(QString, change);
        QString path = photo();
        QVERIFY(!path.isEmpty());
        const QImage decodedBefore = djpeg(path);
        const QImage shown = shownImage(path);
        // What the window keeps of the picture it shows.
        const document_version::Version version = document_version::read(path);
        QVERIFY(version.hasContent());

        const QByteArray bytes = readAll(path);
        if (change == QLatin1String("rename")) {
            const QString renamed = file(QStringLiteral("renamed.jpg"));
            QVERIFY(renameOver(path, renamed));
            path = renamed;
        } else {
            QVERIFY(changeOnlyTheStamp(path, change));
        }
        QVERIFY(regular_file::documentStamp(path) != version.stamp);

        Editor editor;
        editor.begin(shown, path, 0, version);
        const QRect rect(100, 120, 60, 40);
        drawRectangle(editor, rect);
        QVERIFY(editor.documentUnchanged());
        QVERIFY(editor.saveOriginal());

        const jpeg_encode::Coding coding = jpeg_encode::readCoding(bytes);
        int largest = 0;
        QCOMPARE(differingOutside(djpeg(path), decodedBefore, blocksAround(drawnArea(rect), coding.mcuSize()), 0,
                                  &largest),
                 0);
    }

    // The file is another version by the time Edit is pressed (replaced, or rewritten in place at the same size
    // with its old modification time put back): the save carries the metadata of the version whose pixels it
    // carries, the one shown, and never the newer file's.
    void otherBytesAreNeverTakenForTheVersion_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("replaced by a rename") << "rename";
        QTest::newRow("rewritten in place, old time put back") << "in place";
    }

    void otherBytesAreNeverTakenForTheVersion()
    {
        QFETCH(QString, change);
        const QString path = photo();
        QVERIFY(exiftoolSet(path, {QStringLiteral("-Make=Shown version"), QStringLiteral("-XResolution=300"),
                                   QStringLiteral("-YResolution=300"), QStringLiteral("-ResolutionUnit=inches")}));
        const QImage shown = shownImage(path);
        const document_version::Version version = document_version::read(path);
        QVERIFY(version.hasContent());

        // The newer version: same size, other metadata of the same length.
        const QString newer = file(QStringLiteral("newer.jpg"));
        QVERIFY(QFile::copy(path, newer));
        QVERIFY(exiftoolSet(newer, {QStringLiteral("-Make=Newer version"), QStringLiteral("-XResolution=96"),
                                    QStringLiteral("-YResolution=96")}));
        if (change == QLatin1String("rename")) {
            QVERIFY(renameOver(newer, path));
        } else {
            const qint64 modified = regular_file::stamp(path).modifiedNs;
            QVERIFY(writeFile(path, readAll(newer)));
            QVERIFY(setModifiedNs(path, modified));
        }

        Editor editor;
        editor.begin(shown, path, 0, version);
        drawRectangle(editor, QRect(100, 100, 30, 30));
        QVERIFY(!editor.documentUnchanged());
        QVERIFY(editor.saveOriginal());
        QCOMPARE(exiftoolValue(path, QStringLiteral("-EXIF:Make")), QStringLiteral("Shown version"));
        QCOMPARE(exiftoolValue(path, QStringLiteral("-EXIF:XResolution")), QStringLiteral("300"));
    }

    // Another program that replaces the file a moment after the save put it in place is not taken for the save:
    // the version is the file written, and what is there now is newer.
    void fileReplacedRightAfterTheSaveIsNewer()
    {
        const QString path = photo();
        const QString other = file(QStringLiteral("other.jpg"));
        QVERIFY(QFile::copy(path, other));
        QVERIFY(exiftoolSet(other, {QStringLiteral("-Make=Another program")}));
        Editor editor;
        editor.begin(shownImage(path), path, 0, document_version::read(path));
        drawRectangle(editor, QRect(100, 100, 30, 30));
        Editor::FileSystem seam;
        seam.commit = [&](QSaveFile &saving) {
            const bool committed = saving.commit();
            return committed && renameOver(other, path);
        };
        Editor::setFileSystemForTest(seam);
        QVERIFY(editor.saveOriginal());
        Editor::setFileSystemForTest({});
        QVERIFY(!editor.documentUnchanged());
        QVERIFY(editor.documentVersion().content != readAll(path));
    }

    // A document opened through a link that another program turned to another file: Overwrite writes into
    // neither, says why, and the edit stays.
    void linkTurnedElsewhereIsNotWritten()
    {
        const QString target = photo(QStringLiteral("target.jpg"));
        const QString link = file(QStringLiteral("photo.jpg"));
        QVERIFY(QFile::link(target, link));
        const QString notes = file(QStringLiteral("notes.txt"));
        QVERIFY(writeFile(notes, "my notes\n"));
        const QByteArray targetBytes = readAll(target);

        Editor editor;
        editor.begin(shownImage(link), link, 0, document_version::read(link));
        drawRectangle(editor, QRect(100, 100, 30, 30));
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(notes, link));

        ModalWatch watch;
        QStringList texts;
        const auto failed = watch.expect(QStringLiteral("messageDialog"), [&](QDialog *dialog) {
            for (QLabel *label : dialog->findChildren<QLabel *>())
                texts << label->text();
            dialog->reject();
        });
        QVERIFY(!editor.saveOriginal());
        QVERIFY(*failed);
        QVERIFY2(texts.join(QLatin1Char('\n')).contains(QStringLiteral("now leads to another file")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(readAll(notes), QByteArray("my notes\n"));
        QCOMPARE(readAll(target), targetBytes);
        QVERIFY(editor.needsSave());
    }

    // Save as onto another name of the same file writes the name chosen, which the user then has the edit under.
    void saveAsOntoAHardLinkWritesTheChosenName()
    {
        const QString path = photo();
        const QString other = file(QStringLiteral("other name.jpg"));
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        Editor editor;
        editor.begin(shownImage(path), path, 0, document_version::read(path));
        const QRect rect(100, 100, 40, 40);
        drawRectangle(editor, rect);
        ModalWatch watch;
        watch.expect(QStringLiteral("imageSaveAsDialog"), [&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            files->selectFile(other);
            if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(other).fileName());
            static_cast<QDialog *>(files)->done(QDialog::Accepted);
        });
        QVERIFY(editor.saveAs());
        const QImage written = djpeg(other);
        const QColor stroke = written.pixelColor(rect.left() + 1, rect.center().y());
        QVERIFY2(stroke.red() > 180 && stroke.green() < 90, qPrintable(stroke.name()));
        QCOMPARE(ImageEditorTestAccess(editor).path(), other);
    }

    // Save as onto the document's own name replaces it as Overwrite does: a file with pages a save cannot keep
    // is left whole, and the user is told to choose another name.
    void saveAsOntoItsOwnNameKeepsItsPages()
    {
        const QString path = file(QStringLiteral("pages.tif"));
        QString error;
        QVERIFY2(fixture_program::run(QStringLiteral("/usr/bin/convert"),
                                      {QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("xc:red"),
                                       QStringLiteral("xc:blue"), path},
                                      &error),
                 qPrintable(error));
        const QByteArray before = readAll(path);
        Editor editor;
        editor.begin(shownImage(path), path, 0, document_version::read(path));
        drawRectangle(editor, QRect(10, 10, 20, 20));
        QVERIFY(!editor.canOverwrite());
        ModalWatch watch;
        watch.expect(QStringLiteral("imageSaveAsDialog"), [&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            files->selectFile(path);
            if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(path).fileName());
            static_cast<QDialog *>(files)->done(QDialog::Accepted);
        });
        const auto refused = watch.expect(QStringLiteral("messageDialog"), [](QDialog *dialog) { dialog->reject(); });
        QVERIFY(!editor.saveAs());
        QVERIFY(*refused);
        QCOMPARE(readAll(path), before);
        QVERIFY(editor.needsSave());
    }

    // After a save, the next save writes the edit as it is now: an undo, a move of the drawing or a second
    // drawing is in the file, and the blocks nobody touched since are the first save's.
    void secondSaveStartsFromTheFirst_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("then");   // "undo", "move" or "another"
        QTest::addColumn<bool>("mosaic");
        QTest::newRow("JPEG, undo") << "jpg" << "undo" << false;
        QTest::newRow("JPEG, drawing moved") << "jpg" << "move" << false;
        QTest::newRow("JPEG, mosaic then another drawing") << "jpg" << "another" << true;
        QTest::newRow("PNG, undo") << "png" << "undo" << false;
        QTest::newRow("PNG, mosaic then another drawing") << "png" << "another" << true;
    }

    void secondSaveStartsFromTheFirst()
    {
        QFETCH(QString, format);
        QFETCH(QString, then);
        QFETCH(bool, mosaic);
        const bool jpeg = format == QLatin1String("jpg");
        const QString path = file(QStringLiteral("photo.") + format);
        if (jpeg)
            QVERIFY(!photo().isEmpty());
        else
            QVERIFY(colourEdges(320, 240).save(path, "PNG"));
        auto decode = [&] { return jpeg ? djpeg(path) : QImage(path).convertToFormat(QImage::Format_RGB32); };
        const QImage original = decode();

        Editor editor;
        editor.begin(shownImage(path), path, 0, document_version::read(path));
        ImageEditorTestAccess access(editor);
        const QRect first(40, 40, 48, 40);
        if (mosaic) {
            Editor::Element cover = element(Editor::Mosaic, first.topLeft(), first.bottomRight() + QPoint(1, 1));
            cover.width = 4;
            cover.block = 12;
            access.elements() << cover;
        } else {
            drawRectangle(editor, first);
        }
        QVERIFY(editor.saveOriginal());
        const QImage afterFirst = decode();
        const QSize block = jpeg ? jpeg_encode::readCoding(readAll(path)).mcuSize() : QSize(1, 1);

        QRect second;
        if (then == QLatin1String("undo")) {
            access.elements().clear();
        } else if (then == QLatin1String("move")) {
            second = QRect(200, 150, 48, 40);
            access.elements().clear();
            drawRectangle(editor, second);
        } else {
            second = QRect(200, 150, 48, 40);
            drawRectangle(editor, second, QColor(20, 40, 230));
        }
        QVERIFY(editor.needsSave());
        QVERIFY(editor.saveOriginal());
        const QImage afterSecond = decode();

        // Nothing outside the drawings' blocks moved since the first save: the mosaic's and a drawing's blocks
        // that the second save did not touch are the first save's.
        QVector<QRect> touched = {blocksAround(drawnArea(first), block)};
        if (then == QLatin1String("another"))
            touched = {};
        if (!second.isNull())
            touched << blocksAround(drawnArea(second), block);
        QImage a = afterSecond, b = afterFirst;
        for (const QRect &area : touched) {
            QPainter(&a).fillRect(area, Qt::black);
            QPainter(&b).fillRect(area, Qt::black);
        }
        QCOMPARE(differingOutside(a, b, QRect()), 0);
        // The first drawing is where the last save left it: gone after an undo or a move (no pixel of its red
        // stroke is left), kept otherwise.
        const QRect firstArea = blocksAround(drawnArea(first), block);
        if (then == QLatin1String("another")) {
            QCOMPARE(differingOutside(afterSecond.copy(firstArea), afterFirst.copy(firstArea), QRect()), 0);
            return;
        }
        auto strokePixels = [&firstArea](const QImage &image) {
            int count = 0;
            for (int y = firstArea.top(); y <= firstArea.bottom(); ++y)
                for (int x = firstArea.left(); x <= firstArea.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += c.red() > 180 && c.green() < 90 && c.blue() < 110 ? 1 : 0;
                }
            return count;
        };
        QVERIFY(strokePixels(afterFirst) > 100);
        QCOMPARE(strokePixels(afterSecond), 0);
    }

    // Without the bytes of the version the edit began with (a file too large to keep with its picture, which
    // another program rewrote before the edit could read it), a later save starts from the file the last one
    // wrote: it keeps that file's blocks and has nothing more of the photo to lose or to report.
    void withoutTheFirstVersionsBytesASaveStartsFromTheFileWritten()
    {
        const QString path = photo();
        QVERIFY(!path.isEmpty());
        const QImage shown = shownImage(path);
        // What the window keeps of a file too large to keep the bytes of: its stamp.
        const document_version::Version version = document_version::read(path, 0);
        QVERIFY(version.isKnown() && !version.hasContent());
        QVERIFY(exiftoolSet(path, {QStringLiteral("-Make=Another program")}));

        Editor editor;
        editor.begin(shown, path, 0, version);
        ImageEditorTestAccess access(editor);
        access.documentContent().waitForFinished();
        QVERIFY(access.documentContent().result().isEmpty());
        const QRect first(40, 40, 48, 40);
        drawRectangle(editor, first);
        access.selectElement(0);
        QVERIFY(editor.saveOriginal());
        QVERIFY(!editor.saveNotice().isEmpty());
        const QImage afterFirst = djpeg(path);

        editor.moveSelected(QPointF(160, 100));
        QVERIFY(editor.saveOriginal());
        QCOMPARE(editor.saveNotice(), QString());
        const QSize block = jpeg_encode::readCoding(readAll(path)).mcuSize();
        QImage a = djpeg(path), b = afterFirst;
        for (const QRect &area : {first, first.translated(160, 100)}) {
            QPainter(&a).fillRect(blocksAround(drawnArea(area), block), Qt::black);
            QPainter(&b).fillRect(blocksAround(drawnArea(area), block), Qt::black);
        }
        QCOMPARE(differingOutside(a, b, QRect()), 0);
    }

    // Whatever was saved in between, a save takes the stored values of the version the edit began with wherever
    // the picture shows it again: after an undo or a move of a drawing saved before, its old place holds the
    // photo's own values (a JPEG's own coded blocks), never its sRGB picture brought back into the profile,
    // which would leave a ghost of the drawing in every colour sRGB cannot show.
    void laterSavesTakeTheValuesTheEditBeganWith_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("then");   // "undo" or "move"
        QTest::addColumn<QRect>("crop");     // empty: none
        QTest::addColumn<QString>("copy");   // saved as this first, then overwritten; empty: the document itself
        QTest::newRow("Adobe RGB JPEG, undo") << "camera.jpg" << "undo" << QRect() << QString();
        QTest::newRow("Adobe RGB JPEG, drawing moved") << "camera.jpg" << "move" << QRect() << QString();
        QTest::newRow("Adobe RGB JPEG cropped on its grid, drawing moved")
            << "camera.jpg" << "move" << QRect(16, 32, 288, 192) << QString();
        QTest::newRow("Adobe RGB JPEG saved as PNG, undo") << "camera.jpg" << "undo" << QRect() << "camera.png";
        QTest::newRow("16-bit Display P3 PNG, undo") << "phone.png" << "undo" << QRect() << QString();
        QTest::newRow("16-bit Display P3 PNG cropped, drawing moved")
            << "phone.png" << "move" << QRect(7, 5, 300, 220) << QString();
    }

    void laterSavesTakeTheValuesTheEditBeganWith()
    {
        QFETCH(QString, document);
        QFETCH(QString, then);
        QFETCH(QRect, crop);
        QFETCH(QString, copy);
        const bool jpeg = document.endsWith(QLatin1String(".jpg"));
        const QString path = jpeg ? adobeRgbJpeg(file(document)) : deepDisplayP3Png(file(document));
        QVERIFY(!path.isEmpty());
        const QImage stored = jpeg ? djpeg(path) : exactValues(path);
        const QRgb teal = stored.pixel(160, 120);
        QVERIFY2(qAbs(qRed(teal) - qRed(kTeal)) <= 4 && qAbs(qGreen(teal) - qGreen(kTeal)) <= 4
                     && qAbs(qBlue(teal) - qBlue(kTeal)) <= 4,
                 qPrintable(QColor(teal).name()));
        const QSize block = jpeg ? jpeg_encode::readCoding(readAll(path)).mcuSize() : QSize(1, 1);

        Editor editor;
        editor.begin(shownImage(path), path, 0, document_version::read(path));
        ImageEditorTestAccess access(editor);
        if (!crop.isEmpty())
            access.crop() = crop;
        // The drawing as a user makes it, a step of the history.
        const QRect first(60, 60, 64, 48);
        access.remember();
        drawRectangle(editor, first, QColor(250, 40, 200));
        access.selectElement(0);
        const QString written = copy.isEmpty() ? path : file(copy);
        QVERIFY(copy.isEmpty() ? editor.saveOriginal() : access.saveToPath(written));

        QRect second;
        if (then == QLatin1String("undo")) {
            editor.undo();
            QVERIFY(access.elements().isEmpty());
        } else {
            editor.moveSelected(QPointF(112, 80));
            second = first.translated(112, 80);
        }
        QVERIFY(editor.needsSave());
        QVERIFY(editor.saveOriginal());

        // The file as saved against the photo's stored values over the same part of it (element points are in
        // pixels of the crop, as the saved picture's are): equal bit for bit but where the drawing is now.
        const QImage saved = copy.isEmpty() && jpeg ? djpeg(written) : exactValues(written);
        const QRect part = crop.isEmpty() ? stored.rect() : crop;
        QCOMPARE(saved.size(), part.size());
        QImage expected = stored.copy(part);
        if (copy.endsWith(QLatin1String(".png"))) {
            // The JPEG's values as the PNG keeps them: the 8-bit samples libjpeg decodes.
            expected = QImage(path).convertToFormat(QImage::Format_RGBA64).copy(part);
        }
        const QRect drawing = second.isNull() ? QRect() : blocksAround(drawnArea(second), block);
        int largest = 0;
        const int differing = differingOutside(saved, expected, drawing, 0, &largest);
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(differing).arg(largest)));
        // Where the drawing was, the photo's own teal; none of its ghost.
        const QPoint wasDrawn = first.topLeft() + QPoint(1, first.height() / 2);
        QCOMPARE(QColor::fromRgba64(saved.pixelColor(wasDrawn).rgba64()).rgb(),
                 QColor::fromRgba64(expected.pixelColor(wasDrawn).rgba64()).rgb());
        if (!second.isNull()) {
            // The moved drawing is in the file.
            const QColor stroke =
                QColor::fromRgba64(saved.pixelColor(second.topLeft() + QPoint(1, 20)).rgba64());
            QVERIFY2(stroke.red() > 200 && stroke.green() < 120, qPrintable(stroke.name()));
        }
    }
};

QTEST_MAIN(TestImageEditorVersion)
#include "tst_imageeditorversion.moc"
