// Why Overwrite is off is said where the user meets it: the "Save your edits?" question names the reason (the
// file's pages, its frames, its ink, a file that is gone, a read-only file or folder), so does the greyed
// Overwrite's tooltip, which shows clear of "Save as", and so does the refusal of Save as onto the document's
// own name. In every interface language the question and the tooltip show whole.

#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"

#include "app/uilanguage.h"
#include "app/viewertheme.h"
#include "editor/editortesthelpers.h"
#include "editor/overwritereason.h"
#include "mainwindow/editsavedialog.h"
#include "support/damagedjpeg.h"
#include "support/fixtureprogram.h"
#include "support/inkjpeg.h"
#include "support/jpegsegments.h"
#include "support/photofixtures.h"
#include "support/pngfixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QtEndian>

#include <zlib.h>

using file_commands_test::onNextModal;
using Reason = overwrite_reason::Reason;

namespace {

// The suite's limit for a dialog to show.
constexpr int kDialogLimitMs = 60000;

// A picture whose pages or frames differ.
QImage frame(int index, const QSize &size = QSize(200, 144))
{
    // Neighbouring indexes differ in hue and in where the black square sits: index 0 has hue 0 and
    // the square's left edge at 10, index 3 has hue 210 and the edge at 34. The modulo keeps the
    // hue within the 0 to 359 that fromHsv accepts.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 70) % 360, 200, 220));
    QPainter(&image).fillRect(QRect(index * 8 + 10, 10, 40, 40), Qt::black);
    return image;
}

// PNG stores its integers most significant byte first, so 200 becomes 00 00 00 c8. The array has
// its four bytes before qToBigEndian runs, because that call writes through a bare pointer and
// cannot grow it.
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The two-byte counterpart of be32, for the delay fields of a frame control: 10 becomes 00 0a.
QByteArray be16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// An animation's frame control: sequence number, the whole picture's size at 0,0, a tenth of a second.
QByteArray frameControl(quint32 sequence, const QSize &size)
{
    // The fields add up to the 26 bytes an fcTL chunk must hold: five of four bytes, two of two,
    // and two single bytes. The zeros at the end are the dispose and blend operations: keep the
    // canvas, and replace its pixels. As each frame covers the whole picture, nothing of the one
    // before shows through.
    return png_fixture::chunk("fcTL", be32(sequence) + be32(quint32(size.width())) + be32(quint32(size.height()))
                                          + be32(0) + be32(0) + be16(1) + be16(10) + QByteArray(2, '\0'));
}

// The zlib stream of an RGB picture's rows, each behind filter type 0, as PNG image data holds them.
QByteArray deflatedRows(const QImage &picture)
{
    // Grows to height * (1 + 3 * width) bytes; a 200 x 144 frame gives 144 * 601 = 86544.
    QByteArray raw;
    for (int y = 0; y < picture.height(); ++y) {
        // Filter type 0 says that the row's bytes are stored as they are, so no row depends on its
        // neighbours.
        raw += '\0';
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            raw += char(qRed(pixel));
            raw += char(qGreen(pixel));
            raw += char(qBlue(pixel));
        }
    }
    // compressBound gives the worst case, so the output buffer is large enough even for data that
    // does not shrink. `size` works both ways: the buffer's capacity goes in and the length really
    // written comes out.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(int(size), '\0');
    if (compress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
                 uLong(raw.size()))
        != Z_OK)
        return QByteArray();
    // Without this cut the unused end of the buffer would follow the stream into the chunk as zero
    // bytes.
    out.resize(int(size));
    return out;
}

// An animated PNG of `frames` frames whose first frame is the picture shown without the animation.
bool writeAnimatedPng(const QString &path, int frames)
{
    // Taken from the picture itself, so that the header, each frame control and the rows agree on
    // one size.
    const QSize size = frame(0).size();
    png_fixture::Picture png;
    png.width = size.width();
    png.height = size.height();
    png.colorType = png_fixture::Rgb;
    // Asked for one row at a time. Pixel x takes bytes 3x to 3x + 2, so the last pixel of a 200
    // pixel row ends at byte 599. Unlike in deflatedRows, no filter byte is written here.
    png.rows = [](int y, QByteArray &row) {
        const QImage first = frame(0);
        for (int x = 0; x < first.width(); ++x) {
            const QRgb pixel = first.pixel(x, y);
            row[3 * x] = char(qRed(pixel));
            row[3 * x + 1] = char(qGreen(pixel));
            row[3 * x + 2] = char(qBlue(pixel));
        }
    };
    // acTL states the number of frames and, with 0 plays, an endless loop; it has to stand before
    // the image data. The frame control behind it makes the ordinary image data the first frame of
    // the animation and uses up sequence number 0.
    png.chunksBeforeImageData = png_fixture::chunk("acTL", be32(quint32(frames)) + be32(0)) + frameControl(0, size);
    // Frame controls and frame data share one run of numbers without gaps. With four frames, frame
    // 1 takes 1 and 2, frame 2 takes 3 and 4, frame 3 takes 5 and 6.
    quint32 sequence = 1;
    for (int i = 1; i < frames; ++i) {
        png.chunksAfterImageData += frameControl(sequence++, size);
        const QByteArray data = deflatedRows(frame(i));
        if (data.isEmpty())
            return false;
        // An fdAT chunk is a sequence number followed by the same kind of zlib stream that IDAT
        // holds, which is why deflatedRows can supply it unchanged.
        png.chunksAfterImageData += png_fixture::chunk("fdAT", be32(sequence++) + data);
    }
    QString error;
    if (!png_fixture::write(path, png, &error)) {
        qWarning() << error;
        return false;
    }
    return true;
}

// Logs why a program failed and returns false, so that document() can answer with an empty path
// and the test stops at its first check. `output` may be left null when the caller has no use for
// what the program prints.
bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QString error;
    if (!fixture_program::run(program, arguments, &error, output)) {
        qWarning().noquote() << error;
        return false;
    }
    return true;
}

// Qt's tooltip window while it shows; null otherwise.
QWidget *shownTip()
{
    // The tooltip's class is private to Qt, so it is recognised by its class name instead of by a
    // cast. A tooltip window that exists but is hidden does not count.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// What the greyed Overwrite's tooltip showed when the pointer rested on the button's upper part, left of its
// middle, as Qt would ask for it; the tooltip is grabbed under `screen` and hidden again afterwards.
struct Tip
{
    // Plain text even when Qt was given rich text, so that it compares directly with the button's
    // tooltip.
    QString text;
    QRect geometry;        // global, with the window frame where there is one
    QRect saveAs;          // the "Save as" button, global
    // The screen the tooltip came up on, for checking that no part of the tooltip lies outside it.
    QRect screen;
    // True when the label is large enough for its text. This and `grabbed` start false, so a
    // tooltip that never came up fails the callers' checks.
    bool whole = false;
    bool grabbed = false;
};

// Sends the help event itself instead of moving the pointer, then measures the tooltip window that
// came up. When either button is missing it returns the untouched Tip, which the callers' checks
// reject.
Tip showOverwriteTip(QDialog *dialog, const QString &screen)
{
    Tip tip;
    auto *overwrite = dialog->findChild<QPushButton *>(QStringLiteral("editSaveOverwrite"));
    auto *saveAs = dialog->findChild<QPushButton *>(QStringLiteral("editSaveAs"));
    if (!overwrite || !saveAs)
        return tip;
    // The dialog at the screen's left, so that the screen leaves room right of it as a desktop wider than the
    // dialog does: Qt would show the tip there, below and right of the pointer.
    if (QScreen *screen = dialog->screen())
        dialog->move(screen->availableGeometry().topLeft() + QPoint(0, 100));
    // On a button 120 wide this is the point 40,3. The event carries it twice: in the button's
    // coordinates, and in global ones, from which Qt places the tooltip. sendEvent returns only
    // after the event is handled, so the tooltip can be looked up straight away.
    const QPoint at(overwrite->width() / 3, 3);
    QHelpEvent help(QEvent::ToolTip, at, overwrite->mapToGlobal(at));
    QApplication::sendEvent(overwrite, &help);
    if (auto *label = qobject_cast<QLabel *>(shownTip())) {
        // Rich text is reduced to its plain words, since the markup would make any comparison with
        // the expected sentence fail.
        tip.text = Qt::mightBeRichText(label->text()) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                                      : label->text();
        tip.geometry = label->frameGeometry();
        // A wrapping label loses text at the bottom, so its height is compared with what its width
        // needs; one that does not wrap loses text at the side, so its width is compared. A
        // wrapped label 300 wide that needs 54 in height but has 36 is not whole.
        tip.whole = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                      : label->width() >= label->sizeHint().width();
        if (QScreen *shownOn = label->screen())
            tip.screen = shownOn->geometry();
        // `screen` is the name for the grab again; the QScreen pointer of the same name ended with
        // the if statement above.
        tip.grabbed = widget_test::saveScreen(label->grab(), screen);
    }
    // Measured after the dialog was moved, in the same global coordinates as the tooltip, so the
    // two rectangles can be tested for overlap.
    tip.saveAs = QRect(saveAs->mapToGlobal(QPoint()), saveAs->size());
    QToolTip::hideText();
    return tip;
}

// The sentences are written out here instead of being taken from overwrite_reason, so a change of
// wording there makes the tests fail. The counts in them belong to what document() builds: three
// pages and four frames.
QString expectedSentence(const QString &kind)
{
    if (kind == QLatin1String("pages"))
        return QStringLiteral("This file holds 3 pages; the edited picture keeps only the first.");
    if (kind == QLatin1String("apng"))
        return QStringLiteral("This file holds an animation of 4 frames; the edited picture is a still picture.");
    if (kind == QLatin1String("ink"))
        return QStringLiteral("This file stores CMYK ink values; the edited picture stores its colours as RGB.");
    if (kind == QLatin1String("gone"))
        return QStringLiteral("This file is no longer there.");
    if (kind == QLatin1String("read-only file"))
        return QStringLiteral("This file is read-only.");
    // Matches each kind of JPEG with something after the comma, including those whose flaw loses
    // nothing; callers use the sentence only for rows where Overwrite is refused for the data.
    if (kind.startsWith(QLatin1String("JPEG, ")))
        return QStringLiteral("This file's picture data is damaged: part of it could not be read and shows grey, and a "
                              "save over it would lose it.");
    // The fallback, meant for the read-only folder. A kind that no branch knows also ends here.
    return QStringLiteral("The folder holding this file is read-only.");
}

// What the window says of a photo whose picture data stops early.
const QString kStopsEarlyToast = QStringLiteral(
    "Source file is damaged. Part of its picture could not be read and is shown grey; edits can only be saved as a "
    "copy.");
// The canvas's own tooltip for such a photo, not to be confused with the one on the greyed
// Overwrite button, which expectedSentence covers.
const QString kStopsEarlyTip = QStringLiteral("Damaged source file. Overwriting it would lose what could not be read.");

} // namespace

// The first two tests take a file from document() through the whole window: open, edit, leave the
// editor, answer the dialogs. The last one calls the question directly with a reason, so that it
// can go through the reasons in one language and theme per row.
class TestMainWindowOverwriteReason : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, since the settings are pointed at it once in initTestCase,
    // while m_dir changes with each row.
    QTemporaryDir m_settings;
    // Made anew in init and dropped in cleanup, so fixed names such as photo.jpg cannot meet a
    // file left by the row before.
    std::unique_ptr<QTemporaryDir> m_dir;

    // The row's document in the row's folder; empty when it could not be made.
    QString document(const QString &kind)
    {
        // "gone" and the read-only kinds match no branch and get the plain photo.png at the end;
        // the test itself takes the file away or answers the writable check afterwards.
        const QString folder = m_dir->path();
        if (kind == QLatin1String("pages")) {
            QStringList pages;
            for (int i = 0; i < 3; ++i) {
                pages << folder + QStringLiteral("/p%1.png").arg(i);
                if (!frame(i).save(pages.last()))
                    return QString();
            }
            const QString path = folder + QStringLiteral("/scan.tif");
            QByteArray info;
            // `pages << path` puts the output name behind the three inputs, which is the order
            // convert expects. tiffinfo then has to list three directories, so a file that came
            // out with a single page cannot pass as the fixture.
            if (!run(QStringLiteral("/usr/bin/convert"), pages << path)
                || !run(QStringLiteral("tiffinfo"), {path}, &info) || info.count("TIFF Directory") != 3)
                return QString();
            return path;
        }
        if (kind == QLatin1String("apng")) {
            const QString path = folder + QStringLiteral("/moving.png");
            return writeAnimatedPng(path, 4) ? path : QString();
        }
        if (kind == QLatin1String("ink")) {
            const QString path = folder + QStringLiteral("/print.jpg");
            return navigation_test::writeBytes(path, ink_jpeg::write(frame(0), false)) ? path : QString();
        }
        if (kind.startsWith(QLatin1String("JPEG"))) {
            // A photo coded by cjpeg, then damaged as the kind says ("JPEG" alone: sound).
            const QString ppm = folder + QStringLiteral("/photo.ppm");
            const QString sound = folder + QStringLiteral("/sound.jpg");
            // These rows need a scan that really has restart markers, from which the segment
            // announcing their interval is then removed.
            const bool restarts = kind.contains(QLatin1String("without a DRI"));
            QStringList arguments{QStringLiteral("-quality"), QStringLiteral("88")};
            // For cjpeg a bare number counts rows of MCUs and the suffix B counts single MCUs: "1"
            // puts a marker after each MCU row, "7B" after every seventh MCU.
            if (restarts || kind.contains(QLatin1String("another number")))
                arguments << QStringLiteral("-restart") << QStringLiteral("1");
            else if (kind.contains(QLatin1String("every 7 MCUs")))
                arguments << QStringLiteral("-restart") << QStringLiteral("7B");
            else if (kind.contains(QLatin1String("arithmetic")))
                arguments << QStringLiteral("-arithmetic");
            else if (kind.contains(QLatin1String("progressive")))
                arguments << QStringLiteral("-progressive");
            // Both sides are multiples of 16, so blocks of 16 x 16 fill the picture exactly, 30
            // across and 22 down, and the declared sizes further down are what cut into it.
            const QSize size(480, 352);
            const QImage picture = kind.contains(QLatin1String("a byte changed"))
                ? photo_fixtures::detailedPicture(size.width(), size.height())
                : frame(0, size);
            // cjpeg reads PPM, hence the detour through a file. The << operators extend
            // `arguments` in place, so the options chosen above come first and the input file
            // last.
            if (!picture.save(ppm, "PPM")
                || !run(QStringLiteral("cjpeg"), arguments << QStringLiteral("-outfile") << sound << ppm))
                return QString();
            // Read into memory before both helper files are removed, which leaves photo.jpg as the
            // only file in the folder.
            QByteArray bytes = file_commands_test::readAll(sound);
            QFile::remove(ppm);
            QFile::remove(sound);
            // The first phrase found decides the damage, and a kind matching none, plain "JPEG",
            // keeps its bytes. Fewer rows means a header declaring 352 * 600 / 768 = 275 rows over
            // a scan that codes 352; narrower means 456 columns declared out of 480. The restart
            // interval of 7 MCUs was a coding option above, so that row still reaches the branch
            // for fewer rows.
            if (kind.contains(QLatin1String("stray RST")))
                bytes = damaged_jpeg::strayMarker(bytes, 0.4, 0xd3);
            else if (kind.contains(QLatin1String("stray DHT")))
                bytes = damaged_jpeg::strayMarker(bytes, 0.4, 0xc4);
            else if (restarts)
                bytes = damaged_jpeg::withoutRestartInterval(bytes);
            else if (kind.contains(QLatin1String("without restart markers")))
                bytes = damaged_jpeg::withRestartInterval(bytes, 4);
            else if (kind.contains(QLatin1String("extraneous")))
                bytes = damaged_jpeg::extraneousBytes(bytes, 7);
            else if (kind.contains(QLatin1String("another number")))
                bytes = damaged_jpeg::renumberedRestart(bytes, 5);
            else if (kind.contains(QLatin1String("fewer rows")))
                bytes = jpegsegments::declaringSize(bytes, QSize(480, 352 * 600 / 768));
            else if (kind.contains(QLatin1String("narrower")))
                bytes = jpegsegments::declaringSize(bytes, QSize(480 - 24, 352));
            else if (kind.contains(QLatin1String("arithmetic, a byte changed")))
                bytes = damaged_jpeg::changedByte(bytes, 0.5);
            else if (kind.contains(QLatin1String("arithmetic, a bad code")))
                bytes = damaged_jpeg::changedByte(bytes, 0.75);
            else if (kind.contains(QLatin1String("progressive")))
                bytes = damaged_jpeg::changedByte(bytes, 0.8);
            else if (kind.contains(QLatin1String("zero bytes")))
                bytes = damaged_jpeg::beforeEnd(bytes, QByteArray(5, '\0'));
            // Empty bytes, from cjpeg's file or from a damage helper, end in an empty path, which
            // the test reports before it opens a window.
            const QString path = folder + QStringLiteral("/photo.jpg");
            return !bytes.isEmpty() && navigation_test::writeBytes(path, bytes) ? path : QString();
        }
        const QString path = folder + QStringLiteral("/photo.png");
        return frame(0).save(path) ? path : QString();
    }

private slots:
    // Runs once before all rows, so no window is created while the settings still point at the
    // user's own.
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        widget_test::isolateSettings(m_settings.path());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Both replacements are static and would outlast a row. The tests read the real question's
        // labels and buttons, so no preset answer may stand in for the dialog.
        ImageEditorWidget::setFileSystemForTest({});
        edit_save_dialog::setAnswerForTest({});
    }

    // Qt Test calls this also after a row that failed, where a QVERIFY left the test function
    // early, so a replaced writable check cannot reach the next row.
    void cleanup()
    {
        ImageEditorWidget::setFileSystemForTest({});
        QToolTip::hideText();
        m_dir.reset();
    }

    // Each reason, met by leaving the editor with changes: the question names it, the greyed Overwrite's
    // tooltip names it and lies off "Save as", and Save as onto the document's own name is refused naming it.
    // A file that is gone has nothing to lose: its own name is not refused.
    void questionTooltipAndRefusalNameTheReason_data()
    {
        // The kind drives everything: document() builds from it, expectedSentence() picks the
        // wording from it, and the test branches on it.
        QTest::addColumn<QString>("kind");
        QTest::newRow("3-page TIFF") << "pages";
        QTest::newRow("animated PNG") << "apng";
        QTest::newRow("CMYK JPEG cropped off its block grid") << "ink";
        QTest::newRow("gone") << "gone";
        QTest::newRow("read-only file") << "read-only file";
        QTest::newRow("read-only folder") << "read-only folder";
        QTest::newRow("JPEG, a stray RST in mid-scan") << "JPEG, a stray RST in mid-scan";
        QTest::newRow("JPEG, a stray DHT in mid-scan") << "JPEG, a stray DHT in mid-scan";
        QTest::newRow("JPEG, restart markers without a DRI") << "JPEG, restart markers without a DRI";
        QTest::newRow("JPEG, a DRI without restart markers") << "JPEG, a DRI without restart markers";
    }

    // Opens the document, makes an edit, brings about the reason where the file alone does not
    // give it, then leaves the editor and answers up to three dialogs in a row: the question, the
    // file dialog and the refusal.
    void questionTooltipAndRefusalNameTheReason()
    {
        QFETCH(QString, kind);
        const QString path = document(kind);
        QVERIFY(!path.isEmpty());
        const QString sentence = expectedSentence(kind);

        MainWindow window;
        QVERIFY(file_commands_test::showWindow(window));
        QVERIFY(file_commands_test::openAndSettle(window, path));
        MainWindowTestAccess::beginImageEditing(window);
        ImageEditorWidget *editor = window.editor();
        QVERIFY(editor->isVisible());
        // The drag below uses editor coordinates, so the editor needs its laid-out size first.
        QTRY_VERIFY_WITH_TIMEOUT(editor->width() > 200, 5000);
        ImageEditorTestAccess access(*editor);
        // Waits for the background look at the document, so that canOverwrite is not asked before
        // its result is there.
        access.documentContent().waitForFinished();
        editor_test::drag(*editor, {QPointF(20, 20), QPointF(60, 50)});
        QVERIFY(editor->needsSave());
        // At this point only what the file holds counts: pages, animation and damaged data already
        // forbid overwriting. The other kinds are still allowed, which shows that the step below
        // is what turns Overwrite off.
        QVERIFY(editor->canOverwrite() == (kind == QLatin1String("ink") || kind == QLatin1String("gone")
                                           || kind.startsWith(QLatin1String("read-only"))));

        const QString file = QFileInfo(path).absoluteFilePath();
        const QString folder = QFileInfo(path).absolutePath();
        // A left edge of 3 and a top of 5 fall on no boundary of 8 x 8 blocks.
        if (kind == QLatin1String("ink")) {
            // Off the ink's block grid: no copy keeps the ink.
            access.crop() = QRect(3, 5, 150, 100);
        } else if (kind == QLatin1String("gone")) {
            // Removed only after opening, so the editor already has the picture and its unsaved
            // edit.
            QVERIFY(QFile::remove(path));
        } else if (kind.startsWith(QLatin1String("read-only"))) {
            // The run is root, for whom every file and folder is writable: the check is answered here.
            const QString readOnly = kind == QLatin1String("read-only file") ? file : folder;
            // Only the writable check is replaced. It says no for exactly one path and asks the
            // disk for others, so in the folder's row the file itself still counts as writable and
            // the reason named has to be the folder. The path is captured by value because the
            // function is kept beyond this block.
            ImageEditorWidget::FileSystem fileSystem;
            fileSystem.isWritable = [readOnly](const QString &checked) {
                return checked != readOnly && QFileInfo(checked).isWritable();
            };
            ImageEditorWidget::setFileSystemForTest(fileSystem);
        }
        QVERIFY(!editor->canOverwrite());

        // Filled in by the dialog handlers and checked after they have run. overwriteEnabled
        // starts true, the value that fails the check.
        struct Seen
        {
            QStringList texts;
            bool overwriteEnabled = true;
            QString tooltip;
            Tip tip;
            bool grabbed = false;
            QStringList refusal;
        };
        Seen seen;
        const bool gone = kind == QLatin1String("gone");
        // QString(kind) makes a copy, because replace changes the string it is called on.
        // "read-only file" gives mainwindow_overwrite_reason_read-only_file.
        const QString screen = QStringLiteral("mainwindow_overwrite_reason_%1").arg(QString(kind).replace(QLatin1Char(' '), QLatin1Char('_')));
        ModalWatch watch(kDialogLimitMs);
        // `asked` points to a flag that tells whether the handler ran. Events are processed first
        // so that the dialog's layout is settled before anything is measured or grabbed.
        const auto asked = onNextModal(watch, [&](QDialog *dialog) {
            QApplication::processEvents();
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                if (label->isVisibleTo(dialog))
                    seen.texts << label->text();
            }
            auto *overwrite = dialog->findChild<QPushButton *>(QStringLiteral("editSaveOverwrite"));
            // Inside a handler QVERIFY leaves only the lambda, not the test function; what it
            // should have collected then stays at its starting value.
            QVERIFY(overwrite);
            seen.overwriteEnabled = overwrite->isEnabled();
            seen.tooltip = overwrite->toolTip();
            // The tooltip is measured and the dialog grabbed before the click below, since the
            // click ends the question.
            seen.tip = showOverwriteTip(dialog, screen + QStringLiteral("_tooltip"));
            seen.grabbed = widget_test::saveScreen(dialog->grab(), screen);
            dialog->findChild<QPushButton *>(QStringLiteral("editSaveAs"))->click();
        }, QStringLiteral("editSaveDialog"), kDialogLimitMs);
        const auto chosen = onNextModal(watch, [file](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            // The document's own path is chosen, the one name that has to be refused unless the
            // file is gone.
            files->selectFile(file);
            if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(file).fileName());
            // done() skips QFileDialog's accept(), which could ask about replacing the existing
            // file with a box of its own; the refusal to be tested is the one that comes after
            // this dialog.
            dialog->done(QDialog::Accepted);
        }, QStringLiteral("imageSaveAsDialog"), kDialogLimitMs);
        // The dialog after the choice: the refusal. A file that is gone is saved again under its name without
        // another question.
        const auto refused = gone ? std::make_shared<bool>(true) : onNextModal(watch, [&](QDialog *dialog) {
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                if (label->isVisibleTo(dialog))
                    seen.refusal << label->text();
            }
            dialog->reject();
        }, QStringLiteral("messageDialog"), kDialogLimitMs);
        // Compared again after the refusal. For the "gone" kind the file no longer exists and the
        // value is not used.
        const QByteArray before = file_commands_test::readAll(path);
        // The handlers have to be in place before this line: the dialogs run inside the emit, and
        // the flags are checked as soon as it returns.
        emit editor->finishRequested();

        QVERIFY(*asked);
        QVERIFY(*chosen);
        QVERIFY(!seen.overwriteEnabled);
        QVERIFY(seen.grabbed);
        QVERIFY2(seen.texts.contains(sentence + QStringLiteral(" It cannot be overwritten: save a separate copy.")),
                 qPrintable(seen.texts.join(QLatin1String(" | "))));
        QCOMPARE(seen.tooltip, sentence + QStringLiteral(" Use Save as."));
        // Ties the window that came up to the button: the text shown is the one set as its
        // tooltip.
        QCOMPARE(seen.tip.text, seen.tooltip);
        QVERIFY(seen.tip.whole);
        QVERIFY(seen.tip.grabbed);
        QVERIFY2(!seen.tip.geometry.intersects(seen.tip.saveAs),
                 qPrintable(QStringLiteral("tooltip %1,%2 %3x%4 over Save as at %5,%6 %7x%8")
                                .arg(seen.tip.geometry.x()).arg(seen.tip.geometry.y())
                                .arg(seen.tip.geometry.width()).arg(seen.tip.geometry.height())
                                .arg(seen.tip.saveAs.x()).arg(seen.tip.saveAs.y())
                                .arg(seen.tip.saveAs.width()).arg(seen.tip.saveAs.height())));
        QVERIFY(seen.tip.screen.contains(seen.tip.geometry));
        QVERIFY(*refused);
        if (gone) {
            // Nothing is there to lose: the document's name is not refused, and no newer file is asked about.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).isFile(), kDialogLimitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!editor->isVisible(), kDialogLimitMs);
        } else {
            QVERIFY2(seen.refusal.contains(sentence + QStringLiteral(" Save the edit under another name.")),
                     qPrintable(seen.refusal.join(QLatin1String(" | "))));
            // Refused: the file is as it was and the edit goes on.
            QCOMPARE(file_commands_test::readAll(path), before);
            QVERIFY(editor->isVisible());
            // The edit is still unsaved, so the refusal cost the user nothing.
            QVERIFY(editor->needsSave());
        }
    }

    // A photo whose picture data the decoder stops reading before its end (the rest shows grey; also at a code
    // its arithmetic decoder cannot take), or leaves partly
    // unread (a frame of fewer rows or columns than its scan codes, arithmetic-coded or progressive data read out
    // of step after one changed byte), says so when it is shown, and the question after an edit has Overwrite off
    // with that reason: Save as writes a copy and the file keeps every byte. A photo whose only warning loses
    // nothing (bytes before a marker that belong to no segment, a few zero bytes before its end marker, as cameras
    // write them) is shown without a word and overwritten as any other. Grabbed in both themes.
    void photoWhoseDataStopsEarlySaysSo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("stopsEarly");
        // Only one lossy and one harmless flaw run in both themes; the rows after the loop are
        // dark only.
        for (const char *theme : {"dark", "light"}) {
            QTest::addRow("a stray RST in mid-scan, %s", theme) << "JPEG, a stray RST in mid-scan" << theme << true;
            QTest::addRow("extraneous bytes before a marker, %s", theme)
                << "JPEG, extraneous bytes before a marker" << theme << false;
        }
        QTest::newRow("a DRI without restart markers, dark") << "JPEG, a DRI without restart markers" << "dark" << true;
        QTest::newRow("a restart marker of another number, dark")
            << "JPEG, a restart marker of another number" << "dark" << true;
        QTest::newRow("a frame of fewer rows than its scan, dark")
            << "JPEG, a frame of fewer rows than its scan" << "dark" << true;
        QTest::newRow("a frame of fewer rows than its scan, restart markers every 7 MCUs, dark")
            << "JPEG, a frame of fewer rows than its scan, restart markers every 7 MCUs" << "dark" << true;
        QTest::newRow("a frame 24 columns narrower than its scan, dark")
            << "JPEG, a frame 24 columns narrower than its scan" << "dark" << true;
        QTest::newRow("arithmetic coded, a byte changed mid-way, dark")
            << "JPEG, arithmetic, a byte changed mid-way" << "dark" << true;
        QTest::newRow("arithmetic coded, a bad code late, dark") << "JPEG, arithmetic, a bad code late" << "dark" << true;
        QTest::newRow("progressive, a byte changed late, dark") << "JPEG, progressive, a byte changed late" << "dark" << true;
        QTest::newRow("zero bytes before the end marker, dark") << "JPEG, zero bytes before the end marker" << "dark" << false;
        QTest::newRow("sound, dark") << "JPEG" << "dark" << false;
    }

    void photoWhoseDataStopsEarlySaysSo()
    {
        QFETCH(QString, kind);
        QFETCH(QString, theme);
        QFETCH(bool, stopsEarly);
        const QString path = document(kind);
        QVERIFY(!path.isEmpty());
        // Read before a window opens the file, so the comparison at the end covers viewing and
        // editing as well as the save.
        const QByteArray before = file_commands_test::readAll(path);
        const QString themeBefore = viewer_theme::modeStorage();
        viewer_theme::setMode(theme);
        // A guard, because a failing QVERIFY returns at once and would leave the row's theme set.
        // It is declared before the window and so runs after the window is destroyed.
        const auto restoreTheme = qScopeGuard([&themeBefore] { viewer_theme::setMode(themeBefore); });
        // The comma with its space is replaced first, giving one underscore: "JPEG, a stray RST in
        // mid-scan" in dark ends in JPEG_a_stray_RST_in_mid-scan_dark.
        const QString screen = QStringLiteral("mainwindow_data_stops_early_%1_%2")
                                   .arg(QString(kind).replace(QLatin1String(", "), QLatin1String("_"))
                                            .replace(QLatin1Char(' '), QLatin1Char('_')), theme);

        MainWindow window;
        QVERIFY(file_commands_test::showWindow(window));
        QVERIFY(file_commands_test::openAndSettle(window, path));
        ImagePreviewLabel *canvas = window.canvas();
        QVERIFY(canvas);
        if (stopsEarly) {
            QCOMPARE(file_commands_test::toastText(window), kStopsEarlyToast);
            QCOMPARE(canvas->toolTip(), kStopsEarlyTip);
        } else {
            // An empty toast and tooltip are required, so a warning of any wording on a photo that
            // lost nothing fails the row.
            QCOMPARE(file_commands_test::toastText(window), QString());
            QCOMPARE(canvas->toolTip(), QString());
        }
        QVERIFY(widget_test::saveScreen(window.grab(), screen));

        MainWindowTestAccess::beginImageEditing(window);
        ImageEditorWidget *editor = window.editor();
        QVERIFY(editor->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(editor->width() > 200, 5000);
        ImageEditorTestAccess access(*editor);
        access.documentContent().waitForFinished();
        editor_test::drag(*editor, {QPointF(20, 20), QPointF(60, 50)});
        QVERIFY(editor->needsSave());
        QCOMPARE(editor->canOverwrite(), !stopsEarly);

        // Starts at the value the row expects, so the check of *asked below is what shows that the
        // handler has replaced it.
        bool overwriteEnabled = !stopsEarly;
        QString tooltip;
        bool grabbed = false;
        const QString copy = m_dir->filePath(QStringLiteral("copy.jpg"));
        ModalWatch watch(kDialogLimitMs);
        const auto asked = onNextModal(watch, [&](QDialog *dialog) {
            QApplication::processEvents();
            auto *overwrite = dialog->findChild<QPushButton *>(QStringLiteral("editSaveOverwrite"));
            QVERIFY(overwrite);
            overwriteEnabled = overwrite->isEnabled();
            tooltip = overwrite->toolTip();
            grabbed = widget_test::saveScreen(dialog->grab(), screen + QStringLiteral("_question"));
            (stopsEarly ? dialog->findChild<QPushButton *>(QStringLiteral("editSaveAs")) : overwrite)->click();
        }, QStringLiteral("editSaveDialog"), kDialogLimitMs);
        // A photo that may be overwritten brings up no file dialog, so a flag that is already true
        // takes the handler's place.
        const auto chosen = stopsEarly ? file_commands_test::chooseInNextFileDialog(watch, copy)
                                       : std::make_shared<const bool>(true);
        emit editor->finishRequested();
        QVERIFY(*asked);
        QVERIFY(*chosen);
        QVERIFY(grabbed);
        // The editor closes once the save is through; only then are the files on disk read.
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isVisible(), kDialogLimitMs);
        if (stopsEarly) {
            QVERIFY(!overwriteEnabled);
            QCOMPARE(tooltip, expectedSentence(kind) + QStringLiteral(" Use Save as."));
            // The file keeps every byte; the copy is whole.
            QCOMPARE(file_commands_test::readAll(path), before);
            QVERIFY(!photo_fixtures::djpeg(copy).isNull());
        } else {
            QVERIFY(overwriteEnabled);
            // Changed bytes show that the overwrite took place, and djpeg reading the result shows
            // that it is still a JPEG.
            QVERIFY(file_commands_test::readAll(path) != before);
            QVERIFY(!photo_fixtures::djpeg(path).isNull());
        }
    }

    // The question and the tooltip for every reason show whole in every interface language, in the dark
    // theme and, for German, Japanese and French, in the light one; the grabs are kept for a look.
    void refusedQuestionIsWholeInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("theme");
        for (const ui_language::Language &language : ui_language::supported()) {
            QTest::addRow("%s dark", qPrintable(language.code)) << language.code << QStringLiteral("dark");
            // A second row for these three languages, in the light theme; the others run in dark
            // only.
            if (language.code == QLatin1String("de-DE") || language.code == QLatin1String("ja-JP")
                || language.code == QLatin1String("fr-FR"))
                QTest::addRow("%s light", qPrintable(language.code)) << language.code << QStringLiteral("light");
        }
    }

    // Calls the question without a main window. photo.png is never created: the dialog gets its
    // reason as an argument, so a path is enough.
    void refusedQuestionIsWholeInEveryLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, theme);
        const QString path = m_dir->filePath(QStringLiteral("photo.png"));
        // The first part names the grabs and the problems. Frames comes with 1 and with 12, so
        // that both the singular and the plural wording are measured; reasons without a count
        // carry 0.
        const QVector<QPair<QString, Reason>> reasons = {
            {QStringLiteral("pages"), {overwrite_reason::Pages, 3}},
            {QStringLiteral("frame"), {overwrite_reason::Frames, 1}},
            {QStringLiteral("frames"), {overwrite_reason::Frames, 12}},
            {QStringLiteral("ink"), {overwrite_reason::Ink, 0}},
            {QStringLiteral("stopsearly"), {overwrite_reason::DataStopsEarly, 0}},
            {QStringLiteral("gone"), {overwrite_reason::Gone, 0}},
            {QStringLiteral("nowriter"), {overwrite_reason::NoWriter, 0}},
            {QStringLiteral("readonlyfile"), {overwrite_reason::ReadOnlyFile, 0}},
            {QStringLiteral("readonlyfolder"), {overwrite_reason::ReadOnlyFolder, 0}},
        };
        // The English sentences are collected first, since sentence() follows the installed
        // language and the next install changes its answers.
        QVERIFY(ui_language::install(QStringLiteral("en-US")));
        QStringList english;
        for (const auto &reason : reasons)
            english << overwrite_reason::sentence(reason.second);
        QVERIFY(ui_language::install(language));
        const QString themeBefore = viewer_theme::modeStorage();
        viewer_theme::setMode(theme);
        // Problems are gathered instead of checked one by one, so that a single run names each
        // reason that fails and the theme and language are put back before the final check can
        // return.
        QStringList problems;
        for (const auto &reason : reasons) {
            const QString sentence = overwrite_reason::sentence(reason.second);
            const QString screen =
                QStringLiteral("mainwindow_overwrite_reason_%1_%2_%3").arg(language, theme, reason.first);
            bool named = false, grabbed = false;
            Tip tip;
            QStringList cut;
            {
                // Each reason gets a watch of its own, which ends with this block before the next
                // question is asked.
                ModalWatch watch(kDialogLimitMs);
                const auto shown = onNextModal(watch, [&](QDialog *dialog) {
                    QApplication::processEvents();
                    for (QLabel *label : dialog->findChildren<QLabel *>()) {
                        if (!label->isVisibleTo(dialog))
                            continue;
                        // The label goes on after the reason with what to do about it, so only its
                        // beginning is compared, and one matching label is enough.
                        named = named || label->text().startsWith(sentence);
                        // Label text that wraps is cut off at the bottom, so the height tells;
                        // button text stays on one line, so for the buttons below the width does.
                        if (label->height() < label->heightForWidth(label->width()))
                            cut << label->text();
                    }
                    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                        if (button->isVisibleTo(dialog) && button->width() < button->sizeHint().width())
                            cut << button->text();
                    }
                    tip = showOverwriteTip(dialog, screen + QStringLiteral("_tooltip"));
                    grabbed = widget_test::saveScreen(dialog->grab(), screen);
                    // Ends the question without a choice, which lets the ask() call below return.
                    dialog->reject();
                }, QStringLiteral("editSaveDialog"), kDialogLimitMs);
                // Blocks until the handler has closed the dialog, so the handler is set up before
                // it and may capture the local variables by reference.
                edit_save_dialog::ask(nullptr, path, reason.second);
                if (!*shown)
                    problems << reason.first + QStringLiteral(": no question");
            }
            if (!named)
                problems << reason.first + QStringLiteral(": the question does not name the reason");
            if (!grabbed)
                problems << reason.first + QStringLiteral(": no grab");
            if (!cut.isEmpty())
                problems << reason.first + QStringLiteral(": cut: ") + cut.join(QLatin1String(" | "));
            // One message covers each way the tooltip can fail: wrong text, cut off, not grabbed,
            // lying over "Save as", or reaching beyond its screen. The text and place in the
            // message tell them apart.
            if (!tip.text.startsWith(sentence) || !tip.whole || !tip.grabbed || tip.geometry.intersects(tip.saveAs)
                || !tip.screen.contains(tip.geometry))
                problems << reason.first + QStringLiteral(": tooltip \"%1\" whole %2 at %3,%4 %5x%6")
                                               .arg(tip.text).arg(tip.whole).arg(tip.geometry.x())
                                               .arg(tip.geometry.y()).arg(tip.geometry.width())
                                               .arg(tip.geometry.height());
            // A sentence equal to any of the English ones means that the translation is absent;
            // English itself is left out, as it would always match.
            if (language != QLatin1String("en-US") && english.contains(sentence))
                problems << reason.first + QStringLiteral(": not translated");
        }
        // Put back before the check below, which returns from the function when it fails.
        viewer_theme::setMode(themeBefore);
        ui_language::install(QStringLiteral("en-US"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestMainWindowOverwriteReason)
#include "tst_mainwindowoverwritereason.moc"
