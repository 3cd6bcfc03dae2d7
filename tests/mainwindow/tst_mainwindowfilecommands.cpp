#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"
#include "mainwindow/windowlanguage.h"

#include "app/uilanguage.h"

#include "editor/imageeditorwidget.h"
#include "support/clipboardpicture.h"
#include "support/damagedjpeg.h"
#include "support/photofixtures.h"
#include "support/motionfixtures.h"
#include "support/metadatafixtures.h"
#include "support/photoshopfixtures.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/videoplayerwidget.h"
#include "viewer/viewerwelcomepage.h"

#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QImageWriter>
#include <QSaveFile>
#include <QScreen>
#include <QSemaphore>
#include <QSettings>
#include <QThreadPool>

using file_commands_test::chooseInNextFileDialog;
using file_commands_test::onNextModal;
using file_commands_test::readAll;
using file_commands_test::toastText;
using navigation_test::absolute;
using navigation_test::waitUntil;
using navigation_test::writeBytes;
using navigation_test::writeImage;

namespace {

// A picture whose halves tell its turn: the left half red, the right half blue.
QImage twoTone(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    }
    return image;
}

bool reddish(QRgb pixel)
{
    return qRed(pixel) > 160 && qBlue(pixel) < 100;
}
bool bluish(QRgb pixel)
{
    return qBlue(pixel) > 160 && qRed(pixel) < 100;
}

// Whether the row's watch saw the next message dialog, and its heading and text; it is answered with its
// button. The watch fills it and the row keeps it.
struct Message {
    bool shown = false;
    QString heading;
    QStringList paragraphs;
};
std::shared_ptr<const Message> readNextMessage(ModalWatch &watch)
{
    auto message = std::make_shared<Message>();
    onNextModal(watch, [message](QDialog *dialog) {
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (label->objectName() == QLatin1String("messageHeading"))
                message->heading = label->text();
            else if (!label->text().isEmpty())
                message->paragraphs << label->text();
        }
        message->shown = true;
        dialog->accept();
    }, QStringLiteral("messageDialog"));
    return message;
}

} // namespace

class TestMainWindowFileCommands : public QObject, public file_commands_test::Fixture
{
    Q_OBJECT

private:
    // A shown photo taken for a reduced copy, which save-as copies byte for byte. The suffix does not have
    // to match the content: the copy never decodes.
    void openReduced(MainWindow &window, const QString &file)
    {
        const QString png = file + QStringLiteral(".png");
        QVERIFY(writeImage(png));
        open(window, png);
        MainWindowTestAccess::ShownImage shown;
        shown.sourceSize = window.currentImage().size();
        shown.downscaled = true;
        MainWindowTestAccess::setShownImage(window, shown);
        QVERIFY(QFile::remove(png));
        MainWindowTestAccess::showStill(window, file, window.currentImage());
    }

private slots:
    void init() { QVERIFY(makeFolder()); }

    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asksExtension");
        QTest::addColumn<bool>("confirmsExtension");
        QTest::addColumn<QString>("result");   // the file's name afterwards; empty: the dialog stays open
        QTest::addColumn<QString>("error");
        QTest::newRow("same name closes") << "a.jpg" << false << false << "a.jpg" << "";
        QTest::newRow("case only") << "A.jpg" << false << false << "A.jpg" << "";
        QTest::newRow("suffix case") << "b.JPG" << false << false << "b.JPG" << "";
        QTest::newRow("new suffix, confirmed") << "a.png" << true << true << "a.png" << "";
        QTest::newRow("new suffix, cancelled") << "a.png" << true << false << "" << "";
        QTest::newRow("empty") << "" << false << false << "" << "File name cannot be empty";
        QTest::newRow("leading space") << " c.jpg" << false << false << "" << "File name cannot start or end with a space";
        QTest::newRow("slash") << "c/d.jpg" << false << false << "" << "File name contains invalid characters";
        QTest::newRow("taken") << "taken.jpg" << false << false << "" << "A file with that name already exists";
        QTest::newRow("256 bytes") << QString(252, QLatin1Char('n')) + ".jpg" << false << false << ""
                                   << "File name is too long";
    }

    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(bool, asksExtension);
        QFETCH(bool, confirmsExtension);
        QFETCH(QString, result);
        QFETCH(QString, error);
        QVERIFY(writeBytes(path("a.jpg"), motionfixtures::jpeg()));
        QVERIFY(writeBytes(path("taken.jpg"), motionfixtures::jpeg()));
        MainWindow window;
        show(window);
        open(window, path("a.jpg"));

        bool asked = false;
        QString shownError;
        bool stayedOpen = false;
        ModalWatch watch;
        const auto shown = onNextModal(watch, [&](QDialog *dialog) {
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("renameFileEdit"));
            auto *errorLabel = dialog->findChild<QLabel *>(QStringLiteral("renameErrorLabel"));
            field->setText(typed);
            if (asksExtension) {
                onNextModal(watch, [&, confirmsExtension](QDialog *question) {
                    asked = true;
                    const QString button = confirmsExtension ? "messageConfirm" : "messageCancel";
                    question->findChild<QPushButton *>(button)->click();
                });
            }
            QTest::keyClick(field, Qt::Key_Return);
            stayedOpen = dialog->isVisible();
            if (errorLabel->isVisible())
                shownError = errorLabel->text();
            if (!shownError.isEmpty() && typed == QLatin1String("taken.jpg"))
                QVERIFY(widget_test::saveScreen(dialog->grab(), QStringLiteral("mainwindow_rename_error")));
            if (dialog->isVisible())
                dialog->reject();
        }, QStringLiteral("renameDialog"));
        MainWindowTestAccess::renameCurrentFile(window);
        QVERIFY(*shown);
        QCOMPARE(asked, asksExtension);
        QCOMPARE(shownError, error);
        QCOMPARE(stayedOpen, result.isEmpty());
        const QString expected = path(result.isEmpty() ? QStringLiteral("a.jpg") : result);
        QVERIFY(QFile::exists(expected));
        QCOMPARE(window.currentFilePathForTest(), expected);
        QVERIFY(window.imageFilesInCurrentDirectory().contains(expected));
        if (expected != path("a.jpg"))
            QVERIFY(!window.imageFilesInCurrentDirectory().contains(path("a.jpg")));
    }

    void renameSelectsTheBaseName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("selected");
        QTest::newRow("double suffix") << "archive.tar.png" << "archive.tar";
        QTest::newRow("no dot") << "noext" << "noext";
    }

    void renameSelectsTheBaseName()
    {
        QFETCH(QString, name);
        QFETCH(QString, selected);
        QVERIFY(writeImage(path("shown.png")));
        QVERIFY(QFile::copy(path("shown.png"), path(name)));
        MainWindow window;
        show(window);
        open(window, path("shown.png"));
        // The rename dialog works on the current path, whatever its suffix; the decoder is not involved.
        MainWindowTestAccess::showStill(window, path(name), window.currentImage());
        QString selection;
        ModalWatch watch;
        const auto shown = onNextModal(watch, [&](QDialog *dialog) {
            selection = dialog->findChild<QLineEdit *>(QStringLiteral("renameFileEdit"))->selectedText();
            dialog->reject();
        }, QStringLiteral("renameDialog"));
        MainWindowTestAccess::renameCurrentFile(window);
        QVERIFY(*shown);
        QCOMPARE(selection, selected);
    }

    void renameRefusals()
    {
        QString error;
        QVERIFY2(makeSilentClip(path("clip.mp4"), QSize(64, 36), 10, 1.0, &error), qPrintable(error));
        QVERIFY(writeImage(path("a.png")));
        MainWindow window;
        show(window);
        // A watch that expects nothing closes and records any dialog, however late in the wait it shows.
        const auto noDialog = [&] {
            ModalWatch watch;
            MainWindowTestAccess::renameCurrentFile(window);
            QTest::qWait(300);
            return watch.seen().isEmpty();
        };
        QVERIFY(window.openImageFile(path("clip.mp4")));
        QVERIFY(window.isVideoMode());
        QVERIFY(noDialog());

        // While the first decode of the file runs.
        navigation_test::PoolBlocker blocker(MainWindow::imageDecodePool());
        QVERIFY(window.openImageFile(path("a.png"), false));
        QVERIFY(window.isImageDecodeRunning());
        QVERIFY(noDialog());
        blocker.release();
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));

        QVERIFY(!MainWindowTestAccess::applyRename(window, QStringLiteral("a.png"), &error));
        QCOMPARE(error, QStringLiteral("The name is unchanged"));
    }

    // A same-name video that the window does not pair with the photo (listed beside it as a medium of its own,
    // no Live button) keeps its name; the dialog names only a video that moves with the photo.
    void renameLeavesAnUnpairedSameNameVideo()
    {
        QVERIFY(writeImage(path("concert.jpg"), Qt::darkRed, QSize(300, 200)));
        QString error;
        QVERIFY2(makeSilentClip(path("concert.mp4"), QSize(64, 36), 10, 1.0, &error), qPrintable(error));
        MainWindow window;
        show(window);
        open(window, path("concert.jpg"));
        QVERIFY(waitUntil([&] { return window.imageFilesInCurrentDirectory().size() == 2; }));
        QVERIFY(!MainWindowTestAccess::motionPhoto(window).hasMotionVideo());

        bool noted = true;
        ModalWatch watch;
        const auto shown = onNextModal(watch, [&](QDialog *dialog) {
            noted = dialog->findChild<QLabel *>(QStringLiteral("renamePairedVideoNote")) != nullptr;
            dialog->reject();
        }, QStringLiteral("renameDialog"));
        MainWindowTestAccess::renameCurrentFile(window);
        QVERIFY(*shown);
        QVERIFY(!noted);

        QVERIFY(MainWindowTestAccess::applyRename(window, QStringLiteral("show.jpg"), &error));
        QVERIFY(QFile::exists(path("show.jpg")));
        QVERIFY(QFile::exists(path("concert.mp4")));
        QVERIFY(!QFile::exists(path("show.mp4")));
        QVERIFY(window.imageFilesInCurrentDirectory().contains(path("concert.mp4")));
    }

    // A live pair whose video has a name no line can break: the note cuts the name in its middle, and the
    // dialog keeps its width, its buttons on the screen.
    void renameOfALongPairFitsTheScreen_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *language : {"en-US", "de-DE", "ja-JP"})
            QTest::addRow("%s", language) << QString::fromLatin1(language);
    }

    void renameOfALongPairFitsTheScreen()
    {
        QFETCH(QString, language);
        const WindowLanguage windowLanguage(language);
        const QString base(246, QLatin1Char('x'));
        writeLivePair(path(base + QStringLiteral(".jpg")), path(base + QStringLiteral(".MOV")));
        MainWindow window;
        show(window);
        open(window, path(base + QStringLiteral(".jpg")));
        QVERIFY(MainWindowTestAccess::motionPhoto(window).hasMotionVideo());
        const QRect screen = window.screen()->availableGeometry();
        QRect frame;
        QStringList outside;
        QString note;
        bool saved = false;
        ModalWatch watch;
        const auto shown = onNextModal(watch, [&](QDialog *dialog) {
            QApplication::processEvents();
            frame = dialog->frameGeometry();
            for (QWidget *part : dialog->findChildren<QWidget *>()) {
                if (part->isVisibleTo(dialog)
                    && !dialog->rect().contains(QRect(part->mapTo(dialog, QPoint(0, 0)), part->size())))
                    outside << part->objectName() + QLatin1Char(' ') + part->metaObject()->className();
            }
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("renamePairedVideoNote")))
                note = label->text();
            saved = widget_test::saveScreen(dialog->grab(), QStringLiteral("mainwindow_rename_long_pair_%1").arg(language));
            dialog->reject();
        }, QStringLiteral("renameDialog"));
        MainWindowTestAccess::renameCurrentFile(window);
        QVERIFY(*shown);
        QVERIFY(saved);
        QVERIFY2(frame.width() <= qMin(screen.width(), 600), qPrintable(QString::number(frame.width())));
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1String(", "))));
        // The video's name is cut in its middle: its start and its suffix are still there.
        QVERIFY2(note.contains(QChar(0x2026)), qPrintable(note));
        QVERIFY2(note.contains(QStringLiteral("xxxx")), qPrintable(note));
        QVERIFY2(note.contains(QStringLiteral("x.MOV")), qPrintable(note));
    }

    void renameTakesThePairedVideo()
    {
        writeLivePair(path("IMG_0001.jpg"), path("IMG_0001.MOV"));
        MainWindow window;
        show(window);
        open(window, path("IMG_0001.jpg"));
        QVERIFY(MainWindowTestAccess::motionPhoto(window).hasMotionVideo());
        QString note;
        // The note takes room of its own: the field keeps its whole height above it, the buttons below it.
        QStringList squeezed;
        ModalWatch watch;
        const auto shown = onNextModal(watch, [&](QDialog *dialog) {
            QApplication::processEvents();
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("renameFileEdit"));
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("renamePairedVideoNote"));
            if (label)
                note = label->text();
            const auto area = [dialog](QWidget *part) {
                return QRect(part->mapTo(dialog, QPoint(0, 0)), part->size());
            };
            if (field->height() < field->sizeHint().height())
                squeezed << QStringLiteral("field %1 of %2 px").arg(field->height()).arg(field->sizeHint().height());
            if (label && area(field).intersects(area(label)))
                squeezed << QStringLiteral("field under the note");
            if (label && label->height() < label->heightForWidth(label->width()))
                squeezed << QStringLiteral("note %1 of %2 px").arg(label->height()).arg(label->heightForWidth(label->width()));
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->isVisibleTo(dialog) && !dialog->rect().contains(area(button)))
                    squeezed << button->text();
            }
            QVERIFY(widget_test::saveScreen(dialog->grab(), QStringLiteral("mainwindow_rename_paired_video")));
            dialog->reject();
        }, QStringLiteral("renameDialog"));
        MainWindowTestAccess::renameCurrentFile(window);
        QVERIFY(*shown);
        QCOMPARE(note, QStringLiteral("The paired live-photo video IMG_0001.MOV will be renamed with it."));
        QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(QLatin1String(", "))));
        QString error;
        QVERIFY(MainWindowTestAccess::applyRename(window, QStringLiteral("trip.jpg"), &error));
        QVERIFY(QFile::exists(path("trip.jpg")));
        QVERIFY(QFile::exists(path("trip.MOV")));
        QVERIFY(!QFile::exists(path("IMG_0001.MOV")));
        QCOMPARE(window.currentFilePathForTest(), path("trip.jpg"));
        QCOMPARE(MainWindowTestAccess::motionPhoto(window).pairedVideoPath, path("trip.MOV"));
        QCOMPARE(window.imageFilesInCurrentDirectory(), QStringList{path("trip.jpg")});
        QVERIFY(!window.mediaVersions().contains(path("IMG_0001.jpg")));
    }

    void saveAsCopiesTheBytes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("downscaled photo") << "downscaled";
        QTest::newRow("animation") << "animated";
        QTest::newRow("LIVP") << "livp";
        QTest::newRow("SVG") << "svg";
        QTest::newRow("motion photo") << "motion";
    }

    void saveAsCopiesTheBytes()
    {
        QFETCH(QString, kind);
        QString source = path("photo.png");
        MainWindow window;
        show(window);
        if (kind == QLatin1String("svg")) {
            source = path("drawing.svg");
            QVERIFY(writeBytes(source, "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
                                       "<rect width='40' height='30' fill='teal'/></svg>"));
            open(window, source);
        } else if (kind == QLatin1String("motion")) {
            source = path("IMG_0001.jpg");
            writeLivePair(source, path("IMG_0001.MOV"));
            open(window, source);
            QVERIFY(MainWindowTestAccess::motionPhoto(window).hasMotionVideo());
        } else {
            QVERIFY(writeImage(source));
            open(window, source);
            MainWindowTestAccess::ShownImage shown;
            shown.sourceSize = window.currentImage().size();
            shown.downscaled = kind == QLatin1String("downscaled");
            shown.animated = kind == QLatin1String("animated");
            MainWindowTestAccess::setShownImage(window, shown);
            if (kind == QLatin1String("livp")) {
                // The archive's suffix alone decides; its photo is what the canvas shows.
                QVERIFY(QFile::copy(source, path("IMG_0002.livp")));
                source = path("IMG_0002.livp");
                MainWindowTestAccess::showStill(window, source, window.currentImage());
            }
        }
        const QString suffix = QFileInfo(source).suffix();
        const QString target = path("copy." + suffix);
        QString title;
        ModalWatch watch;
        const auto asked = chooseInNextFileDialog(watch, target, &title);
        QVERIFY(MainWindowTestAccess::saveCurrentImageAs(window));
        QVERIFY(*asked);
        QCOMPARE(title, QStringLiteral("Save original file as"));
        QCOMPARE(readAll(target), readAll(source));
        QCOMPARE(toastText(window), QStringLiteral("Image saved"));
    }

    // A byte copy that cannot be written (here a folder stands under the chosen name) says why, as a
    // re-encoded save does, and leaves no file.
    void failedCopySaysWhy()
    {
        const QString target = QStringLiteral("taken.gif");
        const QString source = path("photo.gif");
        QVERIFY(writeBytes(source, "GIF89a and bytes that are copied, never decoded"));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("taken.gif")));
        MainWindow window;
        show(window);
        openReduced(window, source);
        QSaveFile probe(path(target));
        QVERIFY(!probe.open(QIODevice::WriteOnly));
        const QString reason = probe.errorString();
        QVERIFY(!reason.isEmpty());

        ModalWatch watch;
        const auto asked = chooseInNextFileDialog(watch, path(target));
        const auto message = readNextMessage(watch);
        QVERIFY(!MainWindowTestAccess::saveCurrentImageAs(window));
        QVERIFY(*asked);
        QVERIFY(message->shown);
        QCOMPARE(message->heading, QStringLiteral("Save failed"));
        QCOMPARE(message->paragraphs, QStringList{reason});
        QVERIFY(!QFileInfo(path(target)).isFile());
        QCOMPARE(toastText(window), QString());
    }

    // A byte copy of a turned photo is the file as it is: saying "Image saved" alone would pass it off as
    // what the canvas shows.
    void byteCopyOfATurnedPhotoSaysItIsTheOriginal()
    {
        const QString source = path("photo.gif");
        QVERIFY(writeBytes(source, "GIF89a and bytes that are copied, never decoded"));
        MainWindow window;
        show(window);
        openReduced(window, source);
        window.canvas()->rotateRight();
        ModalWatch watch;
        const auto asked = chooseInNextFileDialog(watch, path("copy.gif"));
        QVERIFY(MainWindowTestAccess::saveCurrentImageAs(window));
        QVERIFY(*asked);
        QCOMPARE(readAll(path("copy.gif")), readAll(source));
        QCOMPARE(toastText(window), QStringLiteral("The original file was saved, without the rotation"));
    }

    void saveAsTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("toast");
        QTest::newRow("own path") << "photo.gif" << true << "";
        QTest::newRow("another suffix") << "copy.png" << false << "Keep the original file extension";
        QTest::newRow("cancelled") << "" << false << "";
    }

    void saveAsTargets()
    {
        QFETCH(QString, target);
        QFETCH(bool, result);
        QFETCH(QString, toast);
        const QString source = path("photo.gif");
        QVERIFY(writeBytes(source, "GIF89a and bytes that are copied, never decoded"));
        const QByteArray before = readAll(source);
        const QDateTime modified = QFileInfo(source).lastModified();
        MainWindow window;
        show(window);
        openReduced(window, source);
        ModalWatch watch;
        const auto asked = chooseInNextFileDialog(watch, target.isEmpty() ? QString() : path(target));
        QCOMPARE(MainWindowTestAccess::saveCurrentImageAs(window), result);
        QVERIFY(*asked);
        QCOMPARE(toastText(window), toast);
        QCOMPARE(readAll(source), before);
        QCOMPARE(QFileInfo(source).lastModified(), modified);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"photo.gif"});
    }

    void failedCopyLeavesTheTarget()
    {
        const QString source = path("photo.gif");
        QVERIFY(writeBytes(source, "GIF89a and bytes that are copied, never decoded"));
        QVERIFY(writeBytes(path("copy.gif"), "what was there"));
        MainWindow window;
        show(window);
        openReduced(window, source);
        // The shown file is gone by the time the copy starts.
        QVERIFY(QFile::remove(source));
        ModalWatch watch;
        const auto asked = chooseInNextFileDialog(watch, path("copy.gif"));
        const auto message = readNextMessage(watch);
        QVERIFY(!MainWindowTestAccess::saveCurrentImageAs(window));
        QVERIFY(*asked);
        QVERIFY(message->shown);
        QCOMPARE(message->heading, QStringLiteral("Save failed"));
        QCOMPARE(readAll(path("copy.gif")), QByteArray("what was there"));
    }

    // A photo shown as the file holds it is offered under its own name and format; kept in that format it is
    // the file's bytes, in another it is encoded from the picture. A turned photo is saved as the canvas shows
    // it, through the editor's save.
    void saveAsOfAPlainStill_data()
    {
        QTest::addColumn<int>("turns");       // quarter turns to the right before saving
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("dialog");  // object name of the save panel
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("sameBytes");
        QTest::newRow("unedited, same format") << 0 << "copy.jpg" << "fileSaveAsDialog" << "Save image as" << true;
        QTest::newRow("unedited, other spelling") << 0 << "copy.jpeg" << "fileSaveAsDialog" << "Save image as" << true;
        QTest::newRow("unedited, as PNG") << 0 << "copy.png" << "fileSaveAsDialog" << "Save image as" << false;
        QTest::newRow("turned right") << 1 << "photo-edited.png" << "imageSaveAsDialog" << "Save edited image as"
                                      << false;
        QTest::newRow("turned around, as JPEG") << 2 << "turned.jpg" << "imageSaveAsDialog" << "Save edited image as"
                                                << false;
    }

    void saveAsOfAPlainStill()
    {
        QFETCH(int, turns);
        QFETCH(QString, target);
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(bool, sameBytes);
        const QString source = path("photo.jpg");
        // Full-resolution chroma, which a re-encode would not keep.
        QImageWriter writer(source, "jpg");
        writer.setQuality(100);
        QVERIFY(writer.write(twoTone(QSize(160, 80))));
        MainWindow window;
        show(window);
        open(window, source);
        for (int i = 0; i < turns; ++i)
            window.canvas()->rotateRight();

        QString shownTitle;
        QString proposed;
        ModalWatch watch;
        const auto asked = onNextModal(watch, [&](QDialog *panel) {
            auto *files = qobject_cast<QFileDialog *>(panel);
            shownTitle = files->windowTitle();
            if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                proposed = name->text();
            // Typed as in the shared helper: the listed rows must not win over the typed name.
            files->selectFile(path(target));
            for (QAbstractItemView *view : files->findChildren<QAbstractItemView *>()) {
                if (view->selectionModel())
                    view->selectionModel()->clearSelection();
            }
            if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(target);
            static_cast<QDialog *>(files)->done(QDialog::Accepted);
        }, dialog);
        QVERIFY(MainWindowTestAccess::saveCurrentImageAs(window));
        QVERIFY(*asked);
        QCOMPARE(shownTitle, title);
        QCOMPARE(proposed, turns == 0 ? QStringLiteral("photo.jpg") : QStringLiteral("photo-edited.png"));
        QCOMPARE(toastText(window), QStringLiteral("Image saved"));
        QVERIFY(!window.editor()->isVisible());
        QCOMPARE(readAll(path(target)) == readAll(source), sameBytes);

        const QImage saved(path(target));
        QCOMPARE(saved.size(), turns % 2 ? QSize(80, 160) : QSize(160, 80));
        // What the canvas showed: red first (left), then after one right turn red at the top, after two red at
        // the right.
        const QPoint first = turns % 2 ? QPoint(40, 20) : QPoint(20, 40);
        const QPoint second = turns % 2 ? QPoint(40, 140) : QPoint(140, 40);
        const bool redFirst = turns != 2;
        QVERIFY(redFirst ? reddish(saved.pixel(first)) : bluish(saved.pixel(first)));
        QVERIFY(redFirst ? bluish(saved.pixel(second)) : reddish(saved.pixel(second)));
        if (!sameBytes)
            QCOMPARE(window.currentFilePathForTest(), path(target));
    }

    // Saving a turned photo as the canvas shows it changes its geometry, whichever way it was turned, also
    // when the picture keeps its size: the paths drawn over the stored pixels are left out, and the message says
    // so; the Photoshop thumbnail is made anew from the turned picture.
    void saveAsOfATurnedPhotoshopPhoto_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("turns");       // quarter turns to the right before saving
        QTest::newRow("turned around") << QSize(160, 80) << 2;
        QTest::newRow("square, turned right") << QSize(100, 100) << 1;
    }

    void saveAsOfATurnedPhotoshopPhoto()
    {
        QFETCH(QSize, size);
        QFETCH(int, turns);
        const QString source = path("pier.jpg");
        QVERIFY(writeBytes(source, photoshop_fixtures::jpegWithPath(twoTone(size), true)));
        MainWindow window;
        show(window);
        open(window, source);
        for (int i = 0; i < turns; ++i)
            window.canvas()->rotateRight();
        const QString target = path("turned.jpg");
        ModalWatch watch;
        const auto asked = chooseInNextFileDialog(watch, target);
        QVERIFY(MainWindowTestAccess::saveCurrentImageAs(window));
        QVERIFY(*asked);
        QCOMPARE(toastText(window), QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: "
                                                   "Photoshop paths."));
        const QByteArray tags = metadata_fixtures::exiftool({QStringLiteral("-s"), QStringLiteral("-Photoshop:All"),
                                                             QStringLiteral("-IPTC:Keywords"), target});
        QVERIFY2(tags.contains("harbour"), tags.constData());
        QVERIFY2(tags.contains("PhotoshopThumbnail") && !tags.contains("ClippingPathName"), tags.constData());
        QVERIFY(!readAll(target).contains("Pier outline"));
        // The thumbnail shows the picture as saved: turned, red where the copy is red.
        const QImage thumbnail = QImage::fromData(
            metadata_fixtures::exiftool({QStringLiteral("-b"), QStringLiteral("-PhotoshopThumbnail"), target}), "JPEG");
        QVERIFY(!thumbnail.isNull());
        const QImage saved(target);
        const double scale = double(thumbnail.width()) / saved.width();
        for (const QPoint &at : {QPoint(saved.width() / 4, saved.height() / 4),
                                 QPoint(saved.width() * 3 / 4, saved.height() * 3 / 4)})
            QCOMPARE(reddish(thumbnail.pixel(at * scale)), reddish(saved.pixel(at)));
    }

    // A save that has to leave part of the photo's metadata out says so in its own message.
    void saveAsSaysWhatMetadataItLeftOut()
    {
        const QString source = path("notes.png");
        QVERIFY(QImage::fromData(motionfixtures::jpeg()).save(source, "PNG"));
        // An EXIF comment and an XMP description larger than the 64 KB a JPEG segment holds. The XMP goes
        // into extended segments; the EXIF cannot.
        const QString note = path("note.txt");
        QVERIFY(writeBytes(note, QByteArray(90000, 'y')));
        QVERIFY(!metadata_fixtures::exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                              QStringLiteral("-EXIF:UserComment<=") + note,
                                              QStringLiteral("-XMP-dc:Description<=") + note, source})
                     .isNull());
        MainWindow window;
        show(window);
        open(window, source);
        const QString target = path("notes-edited.jpg");
        ModalWatch watch;
        const auto asked = onNextModal(watch, [&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            files->selectFile(target);
            static_cast<QDialog *>(files)->done(QDialog::Accepted);
        }, QStringLiteral("fileSaveAsDialog"));
        QVERIFY(MainWindowTestAccess::saveCurrentImageAs(window));
        QVERIFY(*asked);
        QCOMPARE(toastText(window), QStringLiteral("Image saved. Not kept, as this file type cannot hold it: EXIF."));
        QCOMPARE(QImage(target).size(), QImage(source).size());
    }

    void saveAsCopiesTheVideo()
    {
        QString error;
        QVERIFY2(makeSilentClip(path("clip.mp4"), QSize(64, 36), 10, 1.0, &error), qPrintable(error));
        MainWindow window;
        show(window);
        QVERIFY(window.openImageFile(path("clip.mp4")));
        QString title;
        ModalWatch watch;
        auto asked = chooseInNextFileDialog(watch, path("copy.mp4"), &title);
        QVERIFY(MainWindowTestAccess::saveCurrentImageAs(window));
        QVERIFY(*asked);
        QCOMPARE(title, QStringLiteral("Save video as"));
        QCOMPARE(toastText(window), QStringLiteral("Video saved"));
        QCOMPARE(readAll(path("copy.mp4")), readAll(path("clip.mp4")));

        asked = chooseInNextFileDialog(watch, path("clip.mp4"));
        QVERIFY(!MainWindowTestAccess::saveCurrentImageAs(window));
        QVERIFY(*asked);
        QCOMPARE(toastText(window), QStringLiteral("Cannot save video; choose a different path"));
    }

    void copyTakesTheSelectionElseTheImage()
    {
        QVERIFY(writeImage(path("a.png"), Qt::red, QSize(120, 80)));
        MainWindow window;
        show(window);
        open(window, path("a.png"));
        ImagePreviewLabel *canvas = window.canvas();
        OcrLine line;
        line.box = QRect(10, 10, 80, 20);
        line.text = QStringLiteral("harbour");
        line.confidence = 0.9f;
        canvas->setOcrLines({line});
        canvas->selectAllText();
        QVERIFY(!canvas->selectedText().isEmpty());
        MainWindowTestAccess::copyCurrentSelectionOrImage(window);
        QCOMPARE(QApplication::clipboard()->text(), canvas->selectedText());

        canvas->clearSelection();
        QApplication::clipboard()->clear();
        MainWindowTestAccess::copyCurrentSelectionOrImage(window);
        QTRY_COMPARE_WITH_TIMEOUT(clipboard_picture::pasted().size(), QSize(120, 80), 60000);
        QCOMPARE(toastText(window), QStringLiteral("Image copied"));
    }

    // Copy gives the file's own pixels, turned as the canvas shows them: a photo shown reduced is decoded whole
    // for the copy, and the menu's "Copy" of the canvas copies the same way as the key. The PNG is coded off the
    // GUI thread; the photo's own bytes go beside it when it is not turned.
    void copyGivesTheFilesPixelsAsShown_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("turns");
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("large photo") << QSize(6000, 4000) << 0 << false;
        QTest::newRow("large photo, turned right") << QSize(6000, 4000) << 1 << false;
        QTest::newRow("large photo, canvas menu") << QSize(6000, 4000) << 0 << true;
        QTest::newRow("small photo") << QSize(160, 80) << 0 << false;
        QTest::newRow("small photo, turned left") << QSize(160, 80) << 3 << false;
        QTest::newRow("small photo, turned around, canvas menu") << QSize(160, 80) << 2 << true;
    }

    void copyGivesTheFilesPixelsAsShown()
    {
        QFETCH(QSize, size);
        QFETCH(int, turns);
        QFETCH(bool, fromMenu);
        const QString source = path("photo.jpg");
        QVERIFY(twoTone(size).save(source, "JPEG", 90));
        MainWindow window;
        show(window);
        open(window, source);
        QCOMPARE(window.imageSourceSize(), size);
        for (int i = 0; i < turns; ++i)
            window.canvas()->rotateRight();

        QApplication::clipboard()->setText(QStringLiteral("before"));
        clipboard_picture::CodingWatch watch;
        if (fromMenu) {
            // The canvas's own menu, run as a right click runs it, with "Copy" chosen from the keyboard.
            ImagePreviewLabel *canvas = window.canvas();
            bool chosen = false;
            QTimer::singleShot(0, canvas, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                for (QAction *action : menu->actions()) {
                    if (action->text() == QLatin1String("Copy")) {
                        chosen = true;
                        menu->setActiveAction(action);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
                }
                menu->close();
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), canvas->mapToGlobal(QPoint(20, 20)));
            QCoreApplication::sendEvent(canvas, &event);
            QVERIFY(chosen);
        } else {
            MainWindowTestAccess::copyCurrentSelectionOrImage(window);
        }
        const QSize expected = turns % 2 ? size.transposed() : size;
        // The picture and the word that it was copied come together.
        QVERIFY(waitUntil([&] {
            return clipboard_picture::holdsPicture() && toastText(window) == QLatin1String("Image copied");
        }, 120000));
        QVERIFY(watch.codings() >= 1);
        QCOMPARE(watch.onGuiThread(), 0);
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QCOMPARE(data->hasFormat(QStringLiteral("image/jpeg")), turns % 4 == 0);
        if (turns % 4 == 0)
            QCOMPARE(data->data(QStringLiteral("image/jpeg")), readAll(source));
        const QImage copied = clipboard_picture::pasted();
        QCOMPARE(copied.size(), expected);
        // Red was on the left of the file: after quarter turns to the right it is at the top, the right, the
        // bottom.
        const QPoint centre(expected.width() / 2, expected.height() / 2);
        const QPoint towards[] = {QPoint(-1, 0), QPoint(0, -1), QPoint(1, 0), QPoint(0, 1)};
        const QPoint red = towards[turns % 4];
        const QPoint at(centre.x() + red.x() * expected.width() / 4, centre.y() + red.y() * expected.height() / 4);
        const QPoint away(centre.x() - red.x() * expected.width() / 4, centre.y() - red.y() * expected.height() / 4);
        QVERIFY(reddish(copied.pixel(at)));
        QVERIFY(bluish(copied.pixel(away)));
    }

    // While the file asked for is still decoding, the canvas shows the picture of the file before or a reduced
    // first look; copy takes neither and says the image is not there yet. Once it is, copy takes it.
    void copyWaitsForTheShownFilesOwnPicture_data()
    {
        QTest::addColumn<QString>("standIn");
        QTest::newRow("the previous file's picture held") << "previous";
        QTest::newRow("a reduced first look") << "firstLook";
    }

    void copyWaitsForTheShownFilesOwnPicture()
    {
        QFETCH(QString, standIn);
        MainWindow window;
        show(window);
        QString next;
        if (standIn == QLatin1String("previous")) {
            // In another folder, so that it is no neighbour the window decodes ahead while a.png is shown.
            QVERIFY(QDir().mkpath(path("elsewhere")));
            QVERIFY(writeImage(path("a.png"), Qt::red, QSize(120, 80)));
            QVERIFY(writeImage(path("elsewhere/b.png"), Qt::blue, QSize(64, 48)));
            open(window, path("a.png"));
            next = path("elsewhere/b.png");
        } else {
            QImage large(3200, 2400, QImage::Format_RGB32);
            large.fill(Qt::darkGreen);
            QVERIFY(large.save(path("large.jpg"), "JPEG", 80));
            next = path("large.jpg");
        }
        bool firstLookShown = false;
        window.setShownPictureObserverForTest([&](const QString &shown, bool firstLook) {
            if (firstLook && shown == next)
                firstLookShown = true;
        });

        // The one decode thread is busy until the test lets it go.
        QSemaphore release;
        struct Releaser {
            QSemaphore &semaphore;
            ~Releaser()
            {
                semaphore.release();
                MainWindow::imageDecodePool()->waitForDone();
            }
        } releaser{release};
        QtConcurrent::run(MainWindow::imageDecodePool(), [&release] { release.acquire(); });
        QVERIFY(window.openImageFile(next, false));
        if (standIn == QLatin1String("firstLook"))
            QVERIFY(waitUntil([&] { return firstLookShown; }, 60000));
        QVERIFY(window.canvas()->hasImage());
        QVERIFY(window.currentImage().isNull());

        QApplication::clipboard()->setText(QStringLiteral("before"));
        MainWindowTestAccess::copyCurrentSelectionOrImage(window);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(toastText(window), QStringLiteral("The image is still loading; nothing was copied"));
        QVERIFY(!window.canvas()->copyImage()); // the canvas's own menu and key copy the same way
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

        release.release();
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && navigation_test::idle(window); }, 60000));
        MainWindowTestAccess::copyCurrentSelectionOrImage(window);
        QTRY_COMPARE_WITH_TIMEOUT(clipboard_picture::pasted().size(), window.currentImage().size(), 60000);
        QCOMPARE(toastText(window), QStringLiteral("Image copied"));
    }

    // A photo whose data the decoder left partly unread shows grey where another program may show something
    // else: its bytes do not go beside the PNG, though as a JPEG they would qualify. A sound one's do.
    void copyLeavesOutTheBytesOfADamagedPhoto_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("sound") << false;
        QTest::newRow("damaged") << true;
    }

    void copyLeavesOutTheBytesOfADamagedPhoto()
    {
        QFETCH(bool, damaged);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(photo_fixtures::detailedPicture(480, 352).save(&buffer, "JPEG", 88));
        buffer.close();
        if (damaged)
            bytes = damaged_jpeg::strayMarker(bytes, 0.4, 0xd3);
        QVERIFY(clipboard_image::showsAsDecoded(bytes));
        const QString source = path("photo.jpg");
        QVERIFY(writeBytes(source, bytes));
        MainWindow window;
        show(window);
        open(window, source);
        QCOMPARE(toastText(window).startsWith(QLatin1String("Source file is damaged")), damaged);
        QApplication::clipboard()->clear();
        MainWindowTestAccess::copyCurrentSelectionOrImage(window);
        QTRY_VERIFY_WITH_TIMEOUT(clipboard_picture::holdsPicture(), 60000);
        QCOMPARE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/jpeg")), !damaged);
        QCOMPARE(clipboard_picture::pasted().size(), QSize(480, 352));
    }

    // A window that closes while its copy is still being coded drops the copy: the clipboard keeps what it had
    // and nothing says that the image was copied.
    void closingTheWindowDropsItsCopy()
    {
        QVERIFY(writeImage(path("a.png"), Qt::red, QSize(120, 80)));
        MainWindow window;
        show(window);
        open(window, path("a.png"));
        QSemaphore entered;
        QSemaphore gate;
        clipboard_image::setCodingHookForTesting([&] {
            entered.release();
            gate.acquire();
        });
        struct Restore {
            QSemaphore &gate;
            ~Restore()
            {
                gate.release(100);
                if (auto *pool = qApp->findChild<QThreadPool *>(QStringLiteral("viewerClipboardPool")))
                    pool->waitForDone();
                clipboard_image::setCodingHookForTesting(nullptr);
            }
        } restore{gate};
        QApplication::clipboard()->setText(QStringLiteral("before"));
        MainWindowTestAccess::copyCurrentSelectionOrImage(window);
        QVERIFY(entered.tryAcquire(1, 60000));
        QVERIFY(window.close());
        gate.release();
        if (auto *pool = qApp->findChild<QThreadPool *>(QStringLiteral("viewerClipboardPool")))
            pool->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(!clipboard_picture::holdsPicture());
        QVERIFY(toastText(window) != QLatin1String("Image copied"));
    }
};

NAVIGATION_TEST_MAIN(TestMainWindowFileCommands)
#include "tst_mainwindowfilecommands.moc"
