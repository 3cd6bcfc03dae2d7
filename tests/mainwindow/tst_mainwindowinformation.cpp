/*
 * Checks the text shown about an image file, first as rows of name and value and then in the
 * dialog that displays them. Several tests write a file into one shared temporary folder, read it
 * back into a Facts and turn that into rows, which they look up by name. Others fill a Facts by
 * hand, so that locale, size and date are fixed and do not depend on a file. The last two drive a
 * real window and depend on activation and event order, so they wait for each state before the
 * next step.
 */
#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"

#include "mainwindow/imageinformation.h"
#include "app/uilanguage.h"
#include "support/jpegsegments.h"
#include "viewer/imagepreviewlabel.h"
#include "support/tiffwriter.h"

#include <QClipboard>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>

using navigation_test::absolute;
using navigation_test::idle;
using navigation_test::waitUntil;
using navigation_test::writeBytes;

namespace {

using Rows = QVector<image_information::Row>;

// Keeps the order of the rows, so a test can compare the sequence as well as ask whether a name is
// present.
QStringList names(const Rows &rows)
{
    QStringList result;
    for (const auto &row : rows)
        result << row.name;
    return result;
}

// Gives the first row of that name. A missing row yields a marker instead of an empty string, so a
// failed comparison tells a row that is absent from one whose value is empty.
QString value(const Rows &rows, const QString &name)
{
    for (const auto &row : rows) {
        if (row.name == name)
            return row.value;
    }
    return QStringLiteral("<absent>");
}

// A JPEG whose Exif block holds only these entries of IFD0 and of the Exif sub-directory.
QByteArray jpegWithExif(const std::function<void(TiffIfd &ifd0, TiffIfd &exif)> &fill)
{
    TiffIfd ifd0;
    TiffIfd exif;
    // Both directories are filled before either is used: the entry count below decides whether the
    // sub-directory is linked at all. With an orientation alone, `exif` stays empty and IFD0 gets
    // no pointer to it.
    fill(ifd0, exif);
    if (exif.entryCount() > 0)
        ifd0.subIfd(0x8769, exif);
    const QByteArray block = tiffwriter::exifBlock(ifd0, tiffwriter::BigEndian);
    return jpegsegments::withSegments(jpegsegments::minimalJpeg(), jpegsegments::exifApp1(block));
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in `_data` is not a test
// itself; it supplies the rows for the slot of the same name, which runs once for each row.
class TestMainWindowInformation : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests and deleted with the object, so tests that write files use different
    // file names, or overwrite their own.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return absolute(m_dir.filePath(name)); }

    // Reads the facts as the program would for a file without a motion photo, then builds the
    // rows. A failed read returns no rows and leaves `*out` as it was, so the caller's lookups
    // then give the absent marker. A null `shown` means that no image is on display, and the size
    // has to come from the file.
    Rows rowsOf(const QString &file, const QImage &shown = QImage(), image_information::Facts *out = nullptr)
    {
        image_information::Facts facts;
        if (!image_information::readFacts(file, shown, MotionPhotoInfo(), &facts))
            return {};
        if (out)
            *out = facts;
        return image_information::rows(facts);
    }

private slots:
    void aspectRatio_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale"); // empty: the C locale
        // The sides are divided by their greatest common divisor, here 1000, and 12,000,000 pixels
        // make 12.00 MP.
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << "4 : 3  ·  12.00 MP" << QString();
        // The common divisor is 120; 2,073,600 pixels round to 2.07 MP.
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << "16 : 9  ·  2.07 MP" << QString();
        // One zero side still has a common divisor, 30, which gives 0 : 1. With both sides zero
        // there is nothing to divide by, and the next row expects an empty text.
        QTest::newRow("one side 0") << QSize(0, 30) << "0 : 1  ·  0.00 MP" << QString();
        QTest::newRow("both sides 0") << QSize(0, 0) << "" << QString();
        QTest::newRow("no size") << QSize(-1, -1) << "" << QString();
        // Written as the interface language writes decimals.
        QTest::newRow("1600 x 1000 in German") << QSize(1600, 1000) << "8 : 5  ·  1,60 MP" << QStringLiteral("de_DE");
        QTest::newRow("1600 x 1000 in French") << QSize(1600, 1000) << "8 : 5  ·  1,60 MP" << QStringLiteral("fr_FR");
        // Not each language swaps the decimal point for a comma: this row would fail if the comma
        // were used for every locale but C.
        QTest::newRow("1600 x 1000 in Japanese") << QSize(1600, 1000) << "8 : 5  ·  1.60 MP" << QStringLiteral("ja_JP");
    }

    void aspectRatio()
    {
        QFETCH(QSize, size);
        QFETCH(QString, text);
        QFETCH(QString, locale);
        QCOMPARE(image_information::aspectRatioText(size, locale.isEmpty() ? QLocale::c() : QLocale(locale)), text);
    }

    void sizesFromTheFile_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("ratio");
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << "4 : 3  ·  12.00 MP";
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << "16 : 9  ·  2.07 MP";
    }

    void sizesFromTheFile()
    {
        QFETCH(QSize, size);
        QFETCH(QString, ratio);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::gray);
        // The width is part of the name, so the two data rows write separate files, photo-4000.jpg
        // and photo-1920.jpg.
        const QString file = path(QStringLiteral("photo-%1.jpg").arg(size.width()));
        QVERIFY(image.save(file));
        image_information::Facts facts;
        const Rows rows = rowsOf(file, QImage(), &facts);
        QCOMPARE(value(rows, "Aspect ratio"), ratio);
        QCOMPARE(facts.format, QStringLiteral("JPEG"));
        // Compared only up to the line break, because what follows depends on how many bytes the
        // JPEG encoder produced.
        QVERIFY(image_information::subtitle(facts).startsWith(
            QStringLiteral("JPEG  ·  %1 × %2 px\n").arg(size.width()).arg(size.height())));
        // No shown image: no transparency and no colour space.
        QVERIFY(!names(rows).contains("Transparency"));
        QVERIFY(!names(rows).contains("Display color space"));
    }

    // Numbers and dates are written as the interface language writes them, not as the system does.
    void numbersAndDatesInTheInterfaceLanguage()
    {
        image_information::Facts facts;
        facts.format = QStringLiteral("PNG");
        facts.pixelSize = QSize(10, 10);
        // Chosen so that both forms can be told apart: the row groups the exact digits, while the
        // subtitle divides by 1024 twice, 1234567 / 1048576 = 1.177, and rounds to 1,18.
        facts.fileSize = 1234567;
        facts.modified = QDateTime(QDate(2024, 3, 9), QTime(14, 5));
        facts.locale = ui_language::locale(QStringLiteral("de-DE"));
        const Rows rows = image_information::rows(facts);
        QCOMPARE(value(rows, "File size"), QStringLiteral("1.234.567 bytes"));
        QCOMPARE(value(rows, "Modified"), QStringLiteral("09.03.24 14:05"));
        QVERIFY(image_information::subtitle(facts).endsWith(QStringLiteral("1,18 MB")));
    }

    void unsizedFileHasNoRatioAndItsSuffixAsFormat()
    {
        // The reader knows neither the format nor the size of these bytes, and no image is shown.
        const QString file = path(QStringLiteral("photo.2024.HEIC"));
        QVERIFY(writeBytes(file, QByteArray(64, 'z')));
        image_information::Facts facts;
        const Rows rows = rowsOf(file, QImage(), &facts);
        // The suffix is what follows the last dot, so the name gives HEIC and not 2024.HEIC.
        QCOMPARE(facts.format, QStringLiteral("HEIC"));
        // An unknown size arrives as 0 × 0, not as the invalid -1 × -1 of a default QSize, and the
        // subtitle prints it that way.
        QCOMPARE(facts.pixelSize, QSize(0, 0));
        QVERIFY(image_information::subtitle(facts).startsWith(QStringLiteral("HEIC  ·  0 × 0 px\n")));
        // The whole list is compared, which also proves that an unknown size adds no "Aspect
        // ratio" row.
        QCOMPARE(names(rows), QStringList({"Location", "File size", "Modified"}));
        QCOMPARE(value(rows, "Location"), m_dir.path());
        QCOMPARE(value(rows, "File size"), QStringLiteral("64 bytes"));
    }

    void textEntries()
    {
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // The blanks around the text are there to be trimmed; the row is expected without them.
        image.setText(QStringLiteral("Description"), QStringLiteral("  A harbour at dusk  "));
        // Metadata packets are not meant for reading: neither this key nor the one ending in Xmp
        // may become a row.
        image.setText(QStringLiteral("XML:com.adobe.xmp"), QStringLiteral("<x:xmpmeta/>"));
        image.setText(QStringLiteral("NoteXmp"), QStringLiteral("hidden"));
        // At 241 characters this text is expected to get no row at all, not a shortened one.
        image.setText(QStringLiteral("Comment"), QString(241, QLatin1Char('c')));
        // Markup in a key or a value has to come through unchanged, neither interpreted nor
        // escaped.
        image.setText(QStringLiteral("<b>Author</b>"), QStringLiteral("<i>someone</i>"));
        const QString file = path(QStringLiteral("texts.png"));
        QVERIFY(image.save(file));
        // The image is passed as the shown one too, since the "Transparency" row comes from its
        // alpha channel; without a shown image that row is missing.
        const Rows rows = rowsOf(file, image);
        QCOMPARE(value(rows, "Description"), QStringLiteral("A harbour at dusk"));
        QCOMPARE(value(rows, "<b>Author</b>"), QStringLiteral("<i>someone</i>"));
        QVERIFY(!names(rows).contains("XML:com.adobe.xmp"));
        QVERIFY(!names(rows).contains("NoteXmp"));
        QVERIFY(!names(rows).contains("Comment"));
        QCOMPARE(value(rows, "Transparency"), QStringLiteral("Supported"));
    }

    void jpegCommentEndsAtItsNul_data()
    {
        QTest::addColumn<QByteArray>("comment");
        QTest::addColumn<QString>("shown");
        // The length is given because a QByteArray built from a bare literal would stop at the
        // first NUL: 15 characters and the NUL make 16.
        QTest::newRow("C string") << QByteArray("Harbour at dusk\0", 16) << QStringLiteral("Harbour at dusk");
        // Four letters, the NUL, one control byte and seven letters make 13. What follows the NUL
        // must not reach the row.
        QTest::newRow("buffer after the NUL") << QByteArray("Quay\0\x01garbage", 13) << QStringLiteral("Quay");
        QTest::newRow("no NUL") << QByteArray("Pier") << QStringLiteral("Pier");
    }

    // Encoders that write a comment from a C buffer leave its NUL in the segment; Qt's reader keeps it.
    void jpegCommentEndsAtItsNul()
    {
        QFETCH(QByteArray, comment);
        QFETCH(QString, shown);
        const QString file = path(QStringLiteral("comment.jpg"));
        QFile out(file);
        // Opening for writing truncates, so each data row replaces the file of the one before.
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(jpegsegments::withSegments(jpegsegments::minimalJpeg(), jpegsegments::segment(0xFE, comment)));
        // Closed before the read, so that the buffered bytes are in the file by then.
        out.close();
        const Rows rows = rowsOf(file);
        // A JPEG comment has no key of its own and shows up under "Description".
        QCOMPARE(value(rows, "Description"), shown);
        QVERIFY(!value(rows, "Description").contains(QChar(0)));
    }

    void cameraSection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("cameraRows");   // after "Modified"; empty: no section
        QTest::newRow("ISO alone") << "iso" << QStringList({"Shooting parameters", "ISO"});
        // Orientation is no shooting parameter to display, so the heading must not appear without
        // a row beneath it.
        QTest::newRow("orientation alone") << "orientation" << QStringList();
        QTest::newRow("camera and exposure")
            << "full" << QStringList({"Shooting parameters", "Camera", "Aperture", "Shutter speed"});
    }

    void cameraSection()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, cameraRows);
        const QByteArray jpeg = jpegWithExif([&](TiffIfd &ifd0, TiffIfd &exif) {
            if (kind == QLatin1String("iso"))
                exif.shortValue(0x8827, 400);
            if (kind == QLatin1String("orientation"))
                ifd0.shortValue(0x0112, 6);
            if (kind == QLatin1String("full")) {
                // The model already begins with the maker's name; the "Camera" row is expected to
                // read "Nova X1", not "Nova Nova X1".
                ifd0.ascii(0x010F, "Nova").ascii(0x0110, "Nova X1");
                // Stored as fractions: 28/10 is shown as f/2.8, and 1/250 stays a fraction.
                exif.rational(0x829D, 28, 10).rational(0x829A, 1, 250);
            }
        });
        const QString file = path(kind + QStringLiteral(".jpg"));
        QVERIFY(writeBytes(file, jpeg));
        const Rows rows = rowsOf(file);
        const QStringList all = names(rows);
        // The heading is a row like the others, so it counts in the order. Were "Modified"
        // missing, indexOf would give -1 and the whole list would be compared, which fails too.
        QCOMPARE(all.mid(all.indexOf("Modified") + 1), cameraRows);
        if (kind == QLatin1String("iso"))
            QCOMPARE(value(rows, "ISO"), QStringLiteral("400"));
        if (kind == QLatin1String("full")) {
            QCOMPARE(value(rows, "Camera"), QStringLiteral("Nova X1"));
            QCOMPARE(value(rows, "Aperture"), QStringLiteral("f/2.8"));
            QCOMPARE(value(rows, "Shutter speed"), QStringLiteral("1/250"));
        }
    }

    void livePhotoRow_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QString>("text");
        QTest::newRow("by name") << true << "Paired by file name: IMG_0001.MOV";
        QTest::newRow("by identifier") << false << "Paired by ContentIdentifier: IMG_0001.MOV";
    }

    void livePhotoRow()
    {
        QFETCH(bool, byName);
        QFETCH(QString, text);
        image_information::Facts facts;
        facts.pixelSize = QSize(10, 10);
        // A video size above zero is what makes the row appear; the path alone is not enough, as
        // the second half of the test shows.
        facts.motion.videoSize = 1000;
        // Only the file name of this path is expected in the text, without its folder.
        facts.motion.pairedVideoPath = QStringLiteral("/photos/IMG_0001.MOV");
        facts.motion.pairedByFileName = byName;
        QCOMPARE(value(image_information::rows(facts), "Live Photo"), text);
        facts.motion.videoSize = 0;
        QVERIFY(!names(image_information::rows(facts)).contains("Live Photo"));
    }

    void dialogShowsTheFileAndClosesWhenLeft()
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 160));
        image.setText(QStringLiteral("Description"), QStringLiteral("Quay"));
        // A label that took its text for rich text would swallow the tag, so the name shows
        // whether it is treated as plain text.
        const QString file = path(QStringLiteral("<b>quay.png"));
        QVERIFY(image.save(file));
        MainWindow window;
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.openImageFile(file));
        // The information is requested for the current image, so its decode has to be finished
        // first.
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));

        emit window.canvas()->imageInfoRequested();
        // The dialog deletes itself on closing; the QPointer turns null then, which is how the
        // waits below notice it. Finding the dialog straight after the signal also shows that
        // opening it does not block.
        QPointer<QDialog> dialog = window.findChild<QDialog *>(QStringLiteral("imageInfoDialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(dialog->size(), QSize(540, 540));
        auto *name = dialog->findChild<QLabel *>(QStringLiteral("imageInfoFilename"));
        QCOMPARE(name->text(), QStringLiteral("<b>quay.png"));
        QCOMPARE(name->textFormat(), Qt::PlainText);
        auto *subtitle = dialog->findChild<QLabel *>(QStringLiteral("imageInfoSubtitle"));
        QVERIFY(subtitle->text().startsWith(QStringLiteral("PNG  ·  300 × 200 px")));
        QCOMPARE(subtitle->textFormat(), Qt::PlainText);
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("imageInfoPreview"))->pixmap(Qt::ReturnByValue).isNull());
        QStringList labels;
        for (QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("imageInfoLabel"))) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            labels << label->text();
        }
        QVERIFY(labels.contains("Description"));
        QVERIFY(labels.contains("Aspect ratio"));
        // The dialog must have the activation before the test can check what happens when it loses
        // it.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QVERIFY(widget_test::saveScreen(dialog->grab(), QStringLiteral("mainwindow_image_information")));

        // The copy menu takes the activation without closing the dialog, and copies the whole value.
        QLabel *value = dialog->findChildren<QLabel *>(QStringLiteral("imageInfoValue")).first();
        emit value->customContextMenuRequested(QPoint(2, 2));
        auto *menu = value->findChild<QMenu *>(QStringLiteral("imageInfoTextMenu"));
        QVERIFY(menu);
        QVERIFY(waitUntil([&] { return menu->isVisible(); }));
        // Nothing is selected in the label, so only copying the whole value is on offer.
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("imageInfoCopySelection"))->isEnabled());
        // Tracks the menu past its hiding. Waiting until it is deleted makes sure that the later
        // search by name finds the second menu and not this one.
        QPointer<QMenu> closedMenu = menu;
        menu->findChild<QAction *>(QStringLiteral("imageInfoCopyValue"))->trigger();
        menu->hide();
        // The window system hands the activation back to the dialog when its menu closes.
        dialog->activateWindow();
        QCOMPARE(QApplication::clipboard()->text(), value->text());
        QVERIFY(waitUntil([&] { return closedMenu.isNull(); }));
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());

        // The menu closes and the user goes on to the main window: the dialog closes too, whenever the window
        // system gets to it.
        emit value->customContextMenuRequested(QPoint(2, 2));
        menu = value->findChild<QMenu *>(QStringLiteral("imageInfoTextMenu"));
        QVERIFY(menu);
        QVERIFY(waitUntil([&] { return menu->isVisible(); }));
        menu->hide();
        window.activateWindow();
        // The labels and the menu go with the dialog, so `value` and `menu` must not be used after
        // this.
        QVERIFY(waitUntil([&] { return dialog.isNull(); }));

        // Opened again, it closes when the user goes back to the main window.
        emit window.canvas()->imageInfoRequested();
        // The first dialog is gone by now, so the name can only match the new one.
        dialog = window.findChild<QDialog *>(QStringLiteral("imageInfoDialog"));
        QVERIFY(dialog);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // This time no menu is involved: the activation passes directly from the dialog to the
        // main window.
        window.activateWindow();
        QVERIFY(waitUntil([&] { return dialog.isNull(); }));
    }

    void noFileShowsNothing()
    {
        MainWindow window;
        // This path was never written and the image is null, so there are no facts to read and the
        // request has to end without a dialog.
        MainWindowTestAccess::showStill(window, path(QStringLiteral("gone.png")), QImage());
        MainWindowTestAccess::showImageInformation(window);
        QVERIFY(!window.findChild<QDialog *>(QStringLiteral("imageInfoDialog")));
    }
};

NAVIGATION_TEST_MAIN(TestMainWindowInformation)
#include "tst_mainwindowinformation.moc"
