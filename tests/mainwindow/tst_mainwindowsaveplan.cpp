// What Overwrite will leave out of a phone's photo is named in the "Save your edits?" question before the user
// chooses, and the message after the save names the same: for a crop on and off the picture's block grid and a
// quarter turn each way (the viewer's rotate key before Edit), of an HDR photo with a maker's trailer and of a
// depth photo. The questions are grabbed in both themes and show whole.

#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"

#include "app/viewertheme.h"
#include "editor/editortesthelpers.h"
#include "mainwindow/editsavedialog.h"
#include "support/fixtureprogram.h"
#include "support/jpegsegments.h"
#include "support/metadatafixtures.h"
#include "support/mpffixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

using file_commands_test::onNextModal;

namespace {

// Shared by the wait for the editor, the watch on dialogs and the handler of the save question.
constexpr int kDialogLimitMs = 60000;

// Red rises from left to right and green from top to bottom over a fixed blue. The product is
// taken before the integer division, which would otherwise give 0 for each pixel: at x = 479 of
// 480, red is 40 + 149 = 189.
QImage scene(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(40 + x * 150 / size.width(), 70 + y * 120 / size.height(), 150));
    }
    return image;
}

// Encodes in memory at quality 90 and gives back an empty array when the encoder fails.
// afterJfif() reads bytes 4 and 5 unchecked, so it needs a picture that was really encoded.
QByteArray jpeg(const QImage &image, const char *format = "JPEG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format, 90) ? bytes : QByteArray();
}

// The JPEG with `segments` after its JFIF segment.
QByteArray afterJfif(const QByteArray &picture, const QByteArray &segments)
{
    // The start marker and the APP0 marker take two bytes each, so the segment's big-endian length
    // lies at bytes 4 and 5 and counts itself: a length of 16 puts the insertion at byte 20. The
    // uchar casts keep a byte of 0x80 or more from turning negative.
    const int at = 4 + ((uchar(picture[4]) << 8) | uchar(picture[5]));
    return picture.left(at) + segments + picture.mid(at);
}

// A phone's HDR photo of 480 x 352 pixels: its gain map with its range, the MPF index, and a maker's trailer.
bool writeHdrPhoto(const QString &path)
{
    // The map is finished first, its own segments included, because the primary's XMP states its
    // size in bytes. At 120 x 88 it is a quarter of the picture each way.
    const QByteArray map = afterJfif(jpeg(scene(QSize(120, 88)).convertToFormat(QImage::Format_Grayscale8)),
                                     jpegsegments::xmpApp1(mpf_fixture::gainMapXmp(-1, 3, 1))
                                         + mpf_fixture::isoGainMapSegment(-1, 3, 1));
    const QByteArray primary = afterJfif(jpeg(scene(QSize(480, 352))),
                                         jpegsegments::xmpApp1(mpf_fixture::gainMapPrimaryXmp(map.size()))
                                             + mpf_fixture::isoVersionSegment());
    return navigation_test::writeBytes(path, mpf_fixture::build(primary, map, mpf_fixture::samsungTrailer()).bytes);
}

// A phone's depth photo: the picture as taken before the depth effect and the depth map, in its XMP.
bool writeDepthPhoto(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString original = folder + QStringLiteral("/original.jpg");
    const QString depth = folder + QStringLiteral("/depth.png");
    if (!scene(QSize(480, 352)).save(path, "JPEG", 90) || !scene(QSize(200, 150)).save(original, "JPEG", 90)
        || !scene(QSize(120, 88)).convertToFormat(QImage::Format_Grayscale8).save(depth, "PNG"))
        return false;
    // In exiftool's syntax "<=" fills a tag with the contents of the named file, so both helper
    // images must be on disk by now. Without -overwrite_original a backup copy would stay beside
    // the photo. Only a null result counts as failure; empty output is fine, as -q silences the
    // messages.
    return !metadata_fixtures::exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                         QStringLiteral("-XMP-GImage:ImageMimeType=image/jpeg"),
                                         QStringLiteral("-XMP-GImage:ImageData<=") + original,
                                         QStringLiteral("-XMP-GDepth:Format=RangeInverse"),
                                         QStringLiteral("-XMP-GDepth:Near=1"), QStringLiteral("-XMP-GDepth:Far=10"),
                                         QStringLiteral("-XMP-GDepth:Mime=image/png"),
                                         QStringLiteral("-XMP-GDepth:DepthImage<=") + depth, path})
                .isNull();
}

} // namespace

class TestMainWindowSavePlan : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_settings;
    // Made anew for each row, since each one writes its photo under the same name; m_settings
    // lasts for the whole run.
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        widget_test::isolateSettings(m_settings.path());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The test presses a button in the real question, so no prepared answer may be set when a
        // row starts.
        edit_save_dialog::setAnswerForTest({});
    }

    void cleanup() { m_dir.reset(); }

    // Each change is tried on both kinds of photo, and the expected sentence depends on the kind
    // alone.
    void questionAndNoticeNameTheSame_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("quarterTurns"); // the viewer's rotate key before Edit: 1 right, 3 left (three times right)
        QTest::addColumn<QRect>("crop");
        QTest::addColumn<QString>("leftOut"); // as the question says it
        QTest::addColumn<QString>("theme");
        const QString trailer = QStringLiteral("Overwrite leaves out: the data stored after the picture.");
        const QString unedited = QStringLiteral("Overwrite leaves out: unedited picture.");
        // The corner 32, 48 is a multiple of 8 and of 16 both ways, while 3, 5 is of neither. The
        // size is the same, so only the corner tells the two crops apart. An empty rectangle means
        // no crop.
        const QVector<QPair<const char *, QPair<int, QRect>>> changes = {
            {"cropped on the grid", {0, QRect(32, 48, 300, 200)}},
            {"cropped off the grid", {0, QRect(3, 5, 300, 200)}},
            {"turned right", {1, QRect()}},
            {"turned left", {3, QRect()}},
        };
        int row = 0;
        for (const auto &change : changes) {
            // The theme alternates by change, and the depth photo takes the opposite one: the
            // first change shows HDR in dark and depth in light, the second the reverse. Each kind
            // is thus seen in both themes without doubling the rows.
            const QString theme = row++ % 2 == 0 ? QStringLiteral("dark") : QStringLiteral("light");
            QTest::addRow("HDR photo, %s", change.first)
                << "hdr" << change.second.first << change.second.second << trailer << theme;
            QTest::addRow("depth photo, %s", change.first)
                << "depth" << change.second.first << change.second.second << unedited
                << (theme == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark"));
        }
    }

    void questionAndNoticeNameTheSame()
    {
        QFETCH(QString, kind);
        QFETCH(int, quarterTurns);
        QFETCH(QRect, crop);
        QFETCH(QString, leftOut);
        QFETCH(QString, theme);
        const QString path = m_dir->filePath(QStringLiteral("phone.jpg"));
        QVERIFY(kind == QLatin1String("hdr") ? writeHdrPhoto(path) : writeDepthPhoto(path));
        const QString themeBefore = viewer_theme::modeStorage();
        viewer_theme::setMode(theme);

        MainWindow window;
        QVERIFY(file_commands_test::showWindow(window));
        QVERIFY(file_commands_test::openAndSettle(window, path));
        // The turns are made in the viewer, so they must come before editing begins.
        for (int i = 0; i < quarterTurns; ++i)
            window.canvas()->rotateRight();
        MainWindowTestAccess::beginImageEditing(window);
        ImageEditorWidget *editor = window.editor();
        QTRY_VERIFY_WITH_TIMEOUT(editor->isVisible(), kDialogLimitMs);
        ImageEditorTestAccess access(*editor);
        // Crop and elements are set directly on the editor's state, so its document has to be
        // loaded first.
        access.documentContent().waitForFinished();
        if (!crop.isEmpty())
            access.crop() = crop;
        // A drawn rectangle gives each row an edit to save, also those whose only other change is
        // a turn made before the editor opened.
        access.elements() << editor_test::element(ImageEditorWidget::Rectangle, QPointF(40, 50), QPointF(90, 80),
                                                  QColor(240, 30, 40), 6);
        QVERIFY(editor->needsSave());

        QStringList texts, cut;
        bool grabbed = false;
        QString notice;
        const QMetaObject::Connection noted =
            connect(editor, &ImageEditorWidget::saved, this, [&notice, editor] { notice = editor->saveNotice(); });
        {
            ModalWatch watch(kDialogLimitMs);
            // The handler has to be in place before confirmDiscardEdits(), which brings up the
            // question. It gathers texts and picture first and clicks Overwrite last, as the click
            // ends the dialog.
            const auto asked = onNextModal(watch, [&](QDialog *dialog) {
                QApplication::processEvents();
                for (QLabel *label : dialog->findChildren<QLabel *>()) {
                    if (!label->isVisibleTo(dialog))
                        continue;
                    texts << label->text();
                    // A label lower than its text needs at its present width is cut off: 30 pixels
                    // high where the wrapped text takes 45, for instance.
                    if (label->height() < label->heightForWidth(label->width()))
                        cut << label->text();
                }
                // Each run of characters other than a to z becomes one underscore, so "HDR photo,
                // turned right" gives "hdr_photo_turned_right" in the file name.
                const QString screen = QStringLiteral("mainwindow_save_plan_%1_%2_%3")
                                           .arg(kind, QString(QTest::currentDataTag()).toLower().replace(QRegularExpression(QStringLiteral("[^a-z]+")), QStringLiteral("_")), theme);
                grabbed = widget_test::saveScreen(dialog->grab(), screen);
                dialog->findChild<QPushButton *>(QStringLiteral("editSaveOverwrite"))->click();
            }, QStringLiteral("editSaveDialog"), kDialogLimitMs);
            QVERIFY(window.confirmDiscardEdits());
            // Proves that the question really appeared and the handler ran.
            QVERIFY(*asked);
        }
        disconnect(noted);
        // Put back ahead of the checks below, as a failing one returns at once.
        viewer_theme::setMode(themeBefore);
        QVERIFY(grabbed);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(" | "))));
        QVERIFY2(texts.contains(leftOut), qPrintable(texts.join(QLatin1String(" | "))));
        // The message after the save names what the question named, and nothing else.
        const QString named = leftOut.mid(leftOut.indexOf(QLatin1String(": ")) + 2);
        // From "Overwrite leaves out: unedited picture." the part compared is "unedited picture.",
        // so the notice may word its beginning differently.
        QVERIFY2(notice.endsWith(QStringLiteral(": ") + named), qPrintable(notice));
        QCOMPARE(notice.count(QLatin1String(": ")), 1);
    }
};

QTEST_MAIN(TestMainWindowSavePlan)
#include "tst_mainwindowsaveplan.moc"
