#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"

#include "app/regularfile.h"
#include "app/uilanguage.h"
#include "app/viewertheme.h"
#include "editor/editortesthelpers.h"
#include "mainwindow/editsavedialog.h"
#include "support/metadatafixtures.h"
#include "support/photoshopfixtures.h"
#include "viewer/imageviewertoolbar.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImageWriter>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QThread>
#include <QTimer>

#include <cstdio>

using file_commands_test::onNextModal;
using file_commands_test::readAll;
using navigation_test::pictureColours;
using navigation_test::storedPng;
using navigation_test::waitUntil;
using Shown = MainWindowTestAccess::ShownImage;

namespace {

// The title bar's leading space and the stretch of the flexible space after the toolbars.
int leadingSpace(const MainWindow &window)
{
    auto *row = qobject_cast<QHBoxLayout *>(MainWindowTestAccess::titleBar(window)->layout());
    return row->itemAt(0)->spacerItem()->sizeHint().width();
}

int flexibleStretch(const MainWindow &window)
{
    auto *row = qobject_cast<QHBoxLayout *>(MainWindowTestAccess::titleBar(window)->layout());
    return row->stretch(3);
}

QString toastText(const MainWindow &window)
{
    return window.toastLabel()->isVisible() ? window.toastLabel()->text() : QString();
}

// The suite's limit for a dialog to show. A dialog still open then is rejected: a slow machine fails the test
// instead of leaving it waiting on a dialog that nobody answers.
constexpr int kDialogLimitMs = 60000;

void endDialogsAfterTheLimit(QObject *context)
{
    QTimer::singleShot(kDialogLimitMs, context, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
}

// What one "Save your edits?" question showed.
struct Question
{
    QString warning;   // the paragraph about a newer file on disk; empty when there is none
    QString overwrite;
    bool overwriteEnabled = false;
    bool saveAsDefault = false;
};

// Answers the next questions in turn under the row's watch, each with the button of that object name, and
// appends what each showed to *asked. atFirst runs while the first question is open, before it is answered.
void answerQuestions(ModalWatch &watch, QStringList buttons, const std::shared_ptr<QVector<Question>> &asked,
                     const std::function<void()> &atFirst = {})
{
    if (buttons.isEmpty())
        return;
    const QString button = buttons.takeFirst();
    onNextModal(watch, [&watch, buttons, asked, atFirst, button](QDialog *dialog) {
        Question seen;
        auto *warning = dialog->findChild<QLabel *>(QStringLiteral("editSaveNewerOnDisk"));
        if (warning && warning->isVisibleTo(dialog))
            seen.warning = warning->text();
        if (auto *overwrite = dialog->findChild<QPushButton *>(QStringLiteral("editSaveOverwrite"))) {
            seen.overwrite = overwrite->text();
            seen.overwriteEnabled = overwrite->isEnabled();
        }
        if (auto *saveAs = dialog->findChild<QPushButton *>(QStringLiteral("editSaveAs")))
            seen.saveAsDefault = saveAs->isDefault();
        asked->append(seen);
        if (!seen.warning.isEmpty())
            (void)widget_test::saveScreen(dialog->grab(), QStringLiteral("mainwindow_edit_save_newer_on_disk"));
        if (atFirst)
            atFirst();
        answerQuestions(watch, buttons, asked);
        if (auto *answer = dialog->findChild<QPushButton *>(button))
            answer->click();
    }, QStringLiteral("editSaveDialog"), kDialogLimitMs);
}

// Another program changes the file under the editor: "in place" rewrites it as cp does (same file, here of the
// same size, so that only its modification time tells), "rename" replaces it as a sync client does.
bool changeOnDisk(const QString &path, const QString &how, const QByteArray &bytes)
{
    if (how == QLatin1String("rename")) {
        const QString beside = path + QStringLiteral(".sync");
        return navigation_test::writeBytes(beside, bytes)
            && std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()) == 0;
    }
    const qint64 before = regular_file::stamp(path).modifiedNs;
    // Written again until the clock that stamps files has moved on from the edit's start.
    return waitUntil([&] {
        return navigation_test::writeBytes(path, bytes) && regular_file::stamp(path).modifiedNs != before;
    });
}

// The question's buttons in order, Overwrite disabled with its tooltip, the file name elided with the path as tooltip.
void checkQuestion(QDialog *dialog, const QString &path)
{
    QCOMPARE(dialog->objectName(), QStringLiteral("editSaveDialog"));
    QCOMPARE(dialog->width(), 560);
    QStringList order;
    QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QPushButton *button : buttons) {
        if (button->objectName().startsWith(QLatin1String("editSave")))
            order << button->objectName();
    }
    QCOMPARE(order, QStringList({QStringLiteral("editSaveDiscard"), QStringLiteral("editSaveContinue"),
                                 QStringLiteral("editSaveOverwrite"), QStringLiteral("editSaveAs")}));
    auto *overwrite = dialog->findChild<QPushButton *>(QStringLiteral("editSaveOverwrite"));
    QVERIFY(!overwrite->isEnabled());
    QCOMPARE(overwrite->toolTip(), QStringLiteral("This file's format can be read but not written. Use Save as."));
    QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("editSaveAs"))->isDefault());
    auto *name = dialog->findChild<QLabel *>(QStringLiteral("editSaveFileName"));
    QVERIFY(name->text().contains(QChar(0x2026)));
    QCOMPARE(name->toolTip(), path);
    QVERIFY(widget_test::saveScreen(dialog->grab(), QStringLiteral("mainwindow_edit_save_question")));
}

} // namespace

class TestMainWindowEditing : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_settings;
    QTemporaryDir m_dir;
    QString m_photo;

    // A shown, complete 60 x 40 photo in a fresh window.
    void showPhoto(MainWindow &window, const QString &photo = QString())
    {
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.openImageFile(photo.isEmpty() ? m_photo : photo, false));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        QVERIFY(waitUntil([&] { return !window.isScanRunning(); }));
    }

    // The photo shown with its folder listed, so that the folder watcher's re-listings reach the window.
    void showListedPhoto(MainWindow &window)
    {
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.openImageFile(m_photo));
        QTRY_VERIFY_WITH_TIMEOUT(!window.currentImage().isNull() && !window.isScanRunning()
                                     && window.mediaVersions().contains(m_photo),
                                 30000);
    }

    // Edit pressed on the shown photo; the editor laid out to draw on.
    void beginEditing(MainWindow &window)
    {
        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(window.editor()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window.editor()->width() > 200, 5000);
    }

    void enterEditor(MainWindow &window)
    {
        showPhoto(window);
        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(window.editor()->isVisible());
        QVERIFY(waitUntil([&] { return window.editor()->width() > 200; }));
        QTest::qWait(20);
    }

    void makeChange(MainWindow &window)
    {
        editor_test::drag(*window.editor(), {QPointF(5, 5), QPointF(30, 25)});
        QVERIFY(window.editor()->needsSave());
    }

    // The rows of a test that answers the question about a newer file with Overwrite or Keep editing.
    static void overwriteOrKeepEditing()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("overwrite") << QStringLiteral("editSaveOverwrite");
        QTest::newRow("keep editing") << QStringLiteral("editSaveContinue");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        QVERIFY(m_dir.isValid());
        widget_test::isolateSettings(m_settings.path());
        m_photo = m_dir.filePath(QStringLiteral("photo.png"));
    }

    void init()
    {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(m_photo));
        edit_save_dialog::setAnswerForTest({});
        ImageEditorWidget::setFileSystemForTest({});
    }

    void cleanup()
    {
        edit_save_dialog::setAnswerForTest({});
        ImageEditorWidget::setFileSystemForTest({});
        ImageEditorWidget::setFlattenHookForTest({});
    }

    // Overwrite chosen in the question: the window's thread flattens no picture, neither for the file nor to show
    // what was saved; the window shows the picture the save flattened.
    void overwriteFlattensNothingOnTheWindowThread()
    {
        MainWindow window;
        enterEditor(window);
        makeChange(window);
        const QImage edited = window.editor()->image();
        QThread *const windowThread = QThread::currentThread();
        QAtomicInt onWindowThread = 0, elsewhere = 0;
        ImageEditorWidget::setFlattenHookForTest(
            [&] { (QThread::currentThread() == windowThread ? onWindowThread : elsewhere).ref(); });
        edit_save_dialog::setAnswerForTest([](QWidget *, const QString &, bool) { return 2; });
        QVERIFY(window.confirmDiscardEdits());
        ImageEditorWidget::setFlattenHookForTest({});
        QCOMPARE(onWindowThread.loadRelaxed(), 0);
        QCOMPARE(elsewhere.loadRelaxed(), 1);
        QCOMPARE(window.currentImage(), edited);
    }

    void editButtonEntersAndCancelReturns()
    {
        MainWindow window;
        showPhoto(window);
        QCOMPARE(leadingSpace(window), 81);
        emit window.toolBar()->editImageRequested();

        ImageEditorWidget *editor = window.editor();
        QVERIFY(editor->isVisible());
        QVERIFY(editor->toolbar()->isVisible());
        QVERIFY(!window.toolBar()->isVisible());
        QVERIFY(!window.findChild<QSplitter *>(QStringLiteral("contentSplitter"))->isVisible());
        QCOMPARE(leadingSpace(window), 88);
        QCOMPARE(flexibleStretch(window), 0);
        QCOMPARE(editor->image().size(), QSize(60, 40));
        QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("mainwindow_editor_entered")));

        emit editor->canceled();
        QVERIFY(!editor->isVisible());
        QVERIFY(!editor->toolbar()->isVisible());
        QVERIFY(window.toolBar()->isVisible());
        QVERIFY(window.findChild<QSplitter *>(QStringLiteral("contentSplitter"))->isVisible());
        QCOMPARE(leadingSpace(window), 81);
        QCOMPARE(flexibleStretch(window), 1);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("toast");
        const QString tooLarge = QStringLiteral("Editing supports up to 256 MiB of source pixels (about 67 megapixels)");
        QTest::newRow("svg") << QStringLiteral("svg") << QString();
        QTest::newRow("partial") << QStringLiteral("partial") << QString();
        QTest::newRow("animated") << QStringLiteral("animated") << QString();
        QTest::newRow("load pending") << QStringLiteral("pending") << QString();
        QTest::newRow("window closed") << QStringLiteral("closed") << QString();
        QTest::newRow("10000 x 6800") << QStringLiteral("large") << tooLarge;
        QTest::newRow("zero area") << QStringLiteral("zero") << tooLarge;
    }

    void refusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, toast);
        MainWindow window;
        showPhoto(window);
        Shown shown;
        shown.sourceSize = QSize(60, 40);
        shown.svg = change == QLatin1String("svg");
        shown.partial = change == QLatin1String("partial");
        shown.animated = change == QLatin1String("animated");
        if (change == QLatin1String("large"))
            shown.sourceSize = QSize(10000, 6800);
        if (change == QLatin1String("zero"))
            shown.sourceSize = QSize(0, 40);
        MainWindowTestAccess::setShownImage(window, shown);
        MainWindowTestAccess::setEditingLoadPending(window, change == QLatin1String("pending"));
        MainWindowTestAccess::setClosed(window, change == QLatin1String("closed"));

        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(!window.editor()->isVisible());
        QCOMPARE(toastText(window), toast);
        MainWindowTestAccess::setClosed(window, false);
    }

    void noImageIsRefused()
    {
        MainWindow window;
        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(!window.editor()->isVisible());
    }

    void largestBudgetEnters()
    {
        MainWindow window;
        showPhoto(window);
        Shown shown;
        shown.sourceSize = QSize(10000, 6700);
        MainWindowTestAccess::setShownImage(window, shown);
        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(window.editor()->isVisible());
    }

    void reducedCopyLoadsTheOriginal()
    {
        MainWindow window;
        showPhoto(window);
        Shown shown;
        shown.sourceSize = QSize(60, 40);
        shown.downscaled = true;
        MainWindowTestAccess::setShownImage(window, shown);
        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(window.isEditingLoadPending());
        QCOMPARE(toastText(window), QStringLiteral("Loading original image for editing…"));
        QVERIFY(waitUntil([&] { return !window.isEditingLoadPending(); }));
        QVERIFY(window.editor()->isVisible());
        QCOMPARE(window.editor()->image().size(), QSize(60, 40));
    }

    // The editor starts from the picture as the canvas shows it: a turned photo is edited, overwritten and shown
    // again turned, whether the canvas held the whole picture or a reduced copy that is loaded whole first.
    void editingStartsFromTheTurnShown_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<int>("quarterTurns");
        QTest::newRow("whole picture, right") << false << 1;
        QTest::newRow("whole picture, left") << false << 3;
        QTest::newRow("reduced copy, right") << true << 1;
        QTest::newRow("half turn") << false << 2;
    }

    void editingStartsFromTheTurnShown()
    {
        QFETCH(bool, reduced);
        QFETCH(int, quarterTurns);
        // A red corner at the top left tells the turns apart.
        QImage photo(60, 40, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                photo.setPixel(x, y, qRgb(255, 0, 0));
        QVERIFY(photo.save(m_photo));
        const QImage turned = photo.transformed(QTransform().rotate(90 * quarterTurns));

        MainWindow window;
        showPhoto(window);
        for (int i = 0; i < quarterTurns; ++i)
            window.canvas()->rotateRight();
        if (reduced) {
            Shown shown;
            shown.sourceSize = QSize(60, 40);
            shown.downscaled = true;
            MainWindowTestAccess::setShownImage(window, shown);
        }
        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(waitUntil([&] { return !window.isEditingLoadPending(); }));
        QVERIFY(window.editor()->isVisible());
        QCOMPARE(window.editor()->image().convertToFormat(QImage::Format_RGB32), turned);

        makeChange(window);
        edit_save_dialog::setAnswerForTest([](QWidget *, const QString &, bool) { return 2; });
        QVERIFY(window.confirmDiscardEdits());
        const QImage written(m_photo);
        QCOMPARE(written.size(), turned.size());
        QCOMPARE(QColor(written.pixel(turned.width() - 1 - 2, 2)), QColor(turned.pixel(turned.width() - 1 - 2, 2)));
        QCOMPARE(QColor(written.pixel(2, turned.height() - 3)), QColor(turned.pixel(2, turned.height() - 3)));
        // The saved picture carries the turn itself: the canvas shows it as it is, not turned once more.
        QCOMPARE(window.currentImage().size(), turned.size());
        QCOMPARE(window.canvas()->rotation(), 0);
    }

    void originalOfAnotherSizeIsRefused()
    {
        MainWindow window;
        showPhoto(window);
        Shown shown;
        shown.sourceSize = QSize(600, 400);
        shown.downscaled = true;
        MainWindowTestAccess::setShownImage(window, shown);
        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(waitUntil([&] { return !window.isEditingLoadPending(); }));
        QVERIFY(!window.editor()->isVisible());
        QCOMPARE(toastText(window), QStringLiteral("Unable to load a complete original image for editing"));
    }

    void staleLoadGivesNoEditor_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another medium opened") << QStringLiteral("generation");
        QTest::newRow("file changed") << QStringLiteral("file");
        QTest::newRow("window closed") << QStringLiteral("closed");
    }

    void staleLoadGivesNoEditor()
    {
        QFETCH(QString, change);
        MainWindow window;
        showPhoto(window);
        Shown shown;
        shown.sourceSize = QSize(60, 40);
        shown.downscaled = true;
        MainWindowTestAccess::setShownImage(window, shown);
        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(window.isEditingLoadPending());
        // The finished handler runs on this thread, so the change is in place before it looks.
        if (change == QLatin1String("generation"))
            MainWindowTestAccess::advanceOpenGeneration(window);
        if (change == QLatin1String("file")) {
            QImage other(61, 40, QImage::Format_RGB32);
            other.fill(Qt::yellow);
            QVERIFY(other.save(m_photo));
        }
        if (change == QLatin1String("closed"))
            MainWindowTestAccess::setClosed(window, true);
        QVERIFY(waitUntil([&] { return !window.isEditingLoadPending(); }));
        QTest::qWait(50);
        QVERIFY(!window.editor()->isVisible());
        MainWindowTestAccess::setClosed(window, false);
    }

    void confirmWithoutEditorOrChanges()
    {
        MainWindow window;
        showPhoto(window);
        int asked = 0;
        edit_save_dialog::setAnswerForTest([&](QWidget *, const QString &, bool) { return ++asked, 0; });
        QVERIFY(window.confirmDiscardEdits());   // not editing
        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(window.editor()->isVisible());
        QVERIFY(window.confirmDiscardEdits());   // nothing to save
        QVERIFY(!window.editor()->isVisible());
        QCOMPARE(asked, 0);
    }

    void confirmAnswers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("commitWorks");
        QTest::addColumn<bool>("result");
        QTest::newRow("keep editing") << 0 << true << false;
        QTest::newRow("question closed") << -1 << true << false;
        QTest::newRow("discard") << 4 << true << true;
        QTest::newRow("overwrite") << 2 << true << true;
        QTest::newRow("overwrite fails") << 2 << false << false;
    }

    void confirmAnswers()
    {
        QFETCH(int, answer);
        QFETCH(bool, commitWorks);
        QFETCH(bool, result);
        MainWindow window;
        enterEditor(window);
        makeChange(window);
        QString askedPath;
        bool askedOverwrite = false;
        edit_save_dialog::setAnswerForTest([&](QWidget *, const QString &path, bool canOverwrite) {
            askedPath = path;
            askedOverwrite = canOverwrite;
            return answer;
        });
        ImageEditorWidget::FileSystem fileSystem;
        ModalWatch watch;
        if (!commitWorks) {
            fileSystem.commit = [](QSaveFile &file) { file.cancelWriting(); return false; };
            // The editor's "Save failed" message.
            onNextModal(watch, [](QDialog *dialog) { dialog->reject(); }, QStringLiteral("messageDialog"),
                        kDialogLimitMs);
        }
        ImageEditorWidget::setFileSystemForTest(fileSystem);
        const QByteArray before = [&] { QFile f(m_photo); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QSignalSpy saved(window.editor(), &ImageEditorWidget::saved);

        QCOMPARE(window.confirmDiscardEdits(), result);
        QCOMPARE(askedPath, m_photo);
        QVERIFY(askedOverwrite);
        QCOMPARE(window.editor()->isVisible(), !result);
        if (!result)
            QVERIFY(window.editor()->needsSave());
        const QByteArray after = [&] { QFile f(m_photo); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        const bool written = answer == 2 && commitWorks;
        QCOMPARE(after != before, written);
        QCOMPARE(saved.count(), written ? 1 : 0);
        if (written) {
            QCOMPARE(MainWindowTestAccess::currentPath(window), m_photo);
            QCOMPARE(window.currentImage().size(), QSize(60, 40));
        }
    }

    // A photo turned on the canvas and then edited is saved as turned: its Photoshop paths, drawn over the
    // pixels as they were stored, no longer line up and are left out and named, also after a turn that keeps
    // the picture's size.
    void editOfATurnedPhotoLeavesOutItsPaths_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("turns");   // quarter turns to the right before editing
        QTest::newRow("turned around") << QSize(60, 40) << 2;
        QTest::newRow("square, turned right") << QSize(50, 50) << 1;
    }

    void editOfATurnedPhotoLeavesOutItsPaths()
    {
        QFETCH(QSize, size);
        QFETCH(int, turns);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString photo = m_dir.filePath(QStringLiteral("pier.jpg"));
        QVERIFY(navigation_test::writeBytes(photo, photoshop_fixtures::jpegWithPath(picture, false)));
        MainWindow window;
        showPhoto(window, photo);
        for (int i = 0; i < turns; ++i)
            window.canvas()->rotateRight();
        MainWindowTestAccess::beginImageEditing(window);
        QVERIFY(window.editor()->isVisible());
        QVERIFY(window.editor()->saveOriginal());
        QCOMPARE(window.editor()->saveNotice(),
                 QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: Photoshop paths."));
        QCOMPARE(QImage(photo).size(), turns % 2 ? size.transposed() : size);
        const QByteArray tags = metadata_fixtures::exiftool({QStringLiteral("-s"), QStringLiteral("-Photoshop:All"),
                                                             QStringLiteral("-IPTC:Keywords"), photo});
        QVERIFY2(tags.contains("harbour") && !tags.contains("ClippingPathName"), tags.constData());
    }

    // Closing the window with edits and choosing Overwrite: what the save left out (here a damaged XMP packet)
    // is said in a message while the window is still there, not in a toast of a window that is gone.
    void closingAfterOverwriteSaysWhatWasLeftOut()
    {
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(metadata_fixtures::savePngWithChunks(
            picture, m_photo,
            metadata_fixtures::pngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22)
                                                    + "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF")));
        MainWindow window;
        enterEditor(window);
        makeChange(window);
        edit_save_dialog::setAnswerForTest([](QWidget *, const QString &, bool) { return 2; });
        // What the watch saw lives as long as the watch: it outlives this function if it has to.
        struct Seen
        {
            QString said;
            bool windowShown = false;
            bool grabbed = false;
        };
        const auto seen = std::make_shared<Seen>();
        QPointer<MainWindow> guarded(&window);
        ModalWatch watch;
        const auto shown = onNextModal(watch, [seen, guarded](QDialog *dialog) {
            for (QLabel *label : dialog->findChildren<QLabel *>())
                seen->said += label->text() + QLatin1Char('\n');
            seen->windowShown = guarded && guarded->isVisible();
            seen->grabbed = widget_test::saveScreen(dialog->grab(), QStringLiteral("mainwindow_close_save_notice"));
            dialog->accept();
        }, QStringLiteral("messageDialog"), kDialogLimitMs);
        endDialogsAfterTheLimit(&window);
        QVERIFY(window.close());
        QVERIFY(*shown);
        QVERIFY2(seen->said.contains(QStringLiteral("Not kept, as it is damaged: XMP.")), qPrintable(seen->said));
        QVERIFY(seen->windowShown);
        QVERIFY(seen->grabbed);
        QVERIFY(!window.isVisible());
    }

    // A file that another program rewrote in place or replaced while the edit was open is a newer version: the
    // question says so and names what Overwrite does, Save as stays the default, Overwrite then writes, and
    // Keep editing leaves the newer file as it is. An unchanged file gets the question as before.
    void newerFileOnDiskIsNamedInTheQuestion_data()
    {
        QTest::addColumn<QString>("change");   // "", "in place" or "rename"
        QTest::addColumn<QString>("button");
        const QString overwrite = QStringLiteral("editSaveOverwrite");
        const QString keep = QStringLiteral("editSaveContinue");
        QTest::newRow("unchanged, overwrite") << QString() << overwrite;
        QTest::newRow("unchanged, keep editing") << QString() << keep;
        QTest::newRow("rewritten in place, overwrite") << QStringLiteral("in place") << overwrite;
        QTest::newRow("rewritten in place, keep editing") << QStringLiteral("in place") << keep;
        QTest::newRow("replaced by rename, overwrite") << QStringLiteral("rename") << overwrite;
        QTest::newRow("replaced by rename, keep editing") << QStringLiteral("rename") << keep;
    }

    void newerFileOnDiskIsNamedInTheQuestion()
    {
        QFETCH(QString, change);
        QFETCH(QString, button);
        const QByteArray original = storedPng(Qt::darkCyan);
        const QByteArray newer = storedPng(Qt::yellow);
        QCOMPARE(newer.size(), original.size());
        QVERIFY(navigation_test::writeBytes(m_photo, original));
        MainWindow window;
        enterEditor(window);
        makeChange(window);
        if (!change.isEmpty())
            QVERIFY(changeOnDisk(m_photo, change, newer));
        const QByteArray before = readAll(m_photo);

        const auto asked = std::make_shared<QVector<Question>>();
        ModalWatch watch;
        answerQuestions(watch, {button}, asked);
        endDialogsAfterTheLimit(&window);
        const bool overwrite = button == QLatin1String("editSaveOverwrite");
        QCOMPARE(window.confirmDiscardEdits(), overwrite);

        QCOMPARE(asked->size(), 1);
        const Question &question = asked->first();
        QVERIFY(question.overwriteEnabled);
        QVERIFY(question.saveAsDefault);
        if (change.isEmpty()) {
            QCOMPARE(question.warning, QString());
            QCOMPARE(question.overwrite, QStringLiteral("Overwrite"));
        } else {
            QCOMPARE(question.warning, QStringLiteral("This file was changed by another program since you began "
                                                      "editing. Overwrite replaces that newer version."));
            QCOMPARE(question.overwrite, QStringLiteral("Overwrite newer file"));
        }
        QCOMPARE(window.editor()->isVisible(), !overwrite);
        if (overwrite) {
            QVERIFY(readAll(m_photo) != before);
            QCOMPARE(QImage(m_photo).size(), QSize(60, 40));
        } else {
            QCOMPARE(readAll(m_photo), before);
            QVERIFY(window.editor()->needsSave());
        }
    }

    // Another program puts a retouched version in place while the edit is open, and the folder's re-listing sees
    // it then (the window does not show it while the editor is open). The question names the newer file;
    // Discard changes leaves it on disk as it is and the window shows it. Editing again starts from it: the next
    // question is the plain one, and an Overwrite then keeps the retouch under the edit, a Discard the file.
    void discardOverANewerFileShowsIt_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("secondAnswer");
        QTest::newRow("replaced by rename, then overwrite") << QStringLiteral("rename")
                                                            << QStringLiteral("editSaveOverwrite");
        QTest::newRow("replaced by rename, then discard") << QStringLiteral("rename") << QStringLiteral("editSaveDiscard");
        QTest::newRow("rewritten in place, then overwrite") << QStringLiteral("in place")
                                                            << QStringLiteral("editSaveOverwrite");
    }

    void discardOverANewerFileShowsIt()
    {
        QFETCH(QString, change);
        QFETCH(QString, secondAnswer);
        const QByteArray original = storedPng(Qt::darkCyan);
        const QByteArray newer = storedPng(Qt::yellow);
        QVERIFY(navigation_test::writeBytes(m_photo, original));
        MainWindow window;
        showListedPhoto(window);
        beginEditing(window);
        makeChange(window);

        const QString listedVersion = window.mediaVersions().value(m_photo);
        QVERIFY(changeOnDisk(m_photo, change, newer));
        QTRY_VERIFY_WITH_TIMEOUT(window.mediaVersions().value(m_photo) != listedVersion && !window.isScanRunning(),
                                 10000);
        QVERIFY(window.editor()->isVisible());
        QCOMPARE(pictureColours(window.currentImage()), QSet<QRgb>({QColor(Qt::darkCyan).rgb()}));

        auto asked = std::make_shared<QVector<Question>>();
        ModalWatch watch;
        answerQuestions(watch, {QStringLiteral("editSaveDiscard")}, asked);
        endDialogsAfterTheLimit(&window);
        emit window.editor()->finishRequested();
        QCOMPARE(asked->size(), 1);
        QCOMPARE(asked->first().overwrite, QStringLiteral("Overwrite newer file"));
        QVERIFY(!window.editor()->isVisible());
        QCOMPARE(readAll(m_photo), newer);
        QTRY_COMPARE_WITH_TIMEOUT(pictureColours(window.currentImage()), QSet<QRgb>({QColor(Qt::yellow).rgb()}),
                                  10000);
        QCOMPARE(window.canvas()->image().pixel(30, 20), QColor(Qt::yellow).rgb());
        QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("mainwindow_edit_discard_shows_newer_file")));

        beginEditing(window);
        QCOMPARE(window.editor()->image().pixel(59, 39), QColor(Qt::yellow).rgb());
        makeChange(window);
        asked = std::make_shared<QVector<Question>>();
        answerQuestions(watch, {secondAnswer}, asked);
        emit window.editor()->finishRequested();
        QCOMPARE(asked->size(), 1);
        QCOMPARE(asked->first().warning, QString());
        QCOMPARE(asked->first().overwrite, QStringLiteral("Overwrite"));
        QVERIFY(!window.editor()->isVisible());
        if (secondAnswer == QLatin1String("editSaveDiscard")) {
            QCOMPARE(readAll(m_photo), newer);
        } else {
            // The edit lies over the retouched picture: nothing of the version before it is left.
            const QSet<QRgb> written = pictureColours(QImage(m_photo));
            QVERIFY(written.contains(QColor(Qt::yellow).rgb()));
            QVERIFY(!written.contains(QColor(Qt::darkCyan).rgb()));
        }
    }

    // Edit pressed a moment after another program rewrote the shown file, before the folder was listed again:
    // the picture on the canvas is the version before, and the question names the newer file. Once the edit
    // is left, the window shows the file as it is now.
    void editingJustAfterARewriteAsksAboutTheNewerFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("rewritten in place") << QStringLiteral("in place");
        QTest::newRow("replaced by rename") << QStringLiteral("rename");
    }

    void editingJustAfterARewriteAsksAboutTheNewerFile()
    {
        QFETCH(QString, change);
        const QByteArray original = storedPng(Qt::darkCyan);
        const QByteArray newer = storedPng(Qt::yellow);
        QVERIFY(navigation_test::writeBytes(m_photo, original));
        MainWindow window;
        showListedPhoto(window);
        const QString listedVersion = window.mediaVersions().value(m_photo);

        QVERIFY(changeOnDisk(m_photo, change, newer));
        // The folder watcher's re-listing waits for its quiet time: it has not seen the new version yet.
        QCOMPARE(window.mediaVersions().value(m_photo), listedVersion);
        beginEditing(window);
        QCOMPARE(window.editor()->image().pixel(59, 39), QColor(Qt::darkCyan).rgb());
        makeChange(window);

        const auto asked = std::make_shared<QVector<Question>>();
        ModalWatch watch;
        answerQuestions(watch, {QStringLiteral("editSaveContinue"), QStringLiteral("editSaveDiscard")}, asked);
        endDialogsAfterTheLimit(&window);
        QVERIFY(!window.confirmDiscardEdits());
        QVERIFY(window.confirmDiscardEdits());
        QCOMPARE(asked->size(), 2);
        QCOMPARE(asked->first().warning, QStringLiteral("This file was changed by another program since you began "
                                                        "editing. Overwrite replaces that newer version."));
        QCOMPARE(asked->first().overwrite, QStringLiteral("Overwrite newer file"));
        QCOMPARE(readAll(m_photo), newer);
        QTRY_COMPARE_WITH_TIMEOUT(pictureColours(window.currentImage()), QSet<QRgb>({QColor(Qt::yellow).rgb()}),
                                  10000);
    }

    // The file changes while the question is open: the Overwrite chosen then does not go through; the question
    // is asked again, now with the warning, and its answer (the row's button) decides.
    void fileChangedDuringTheQuestionIsAskedAgain_data() { overwriteOrKeepEditing(); }

    void fileChangedDuringTheQuestionIsAskedAgain()
    {
        QFETCH(QString, button);
        MainWindow window;
        enterEditor(window);
        makeChange(window);
        const QByteArray newer = storedPng(Qt::yellow);
        const auto asked = std::make_shared<QVector<Question>>();
        const auto changed = std::make_shared<bool>(false);
        ModalWatch watch;
        answerQuestions(watch, {QStringLiteral("editSaveOverwrite"), button}, asked, [changed, photo = m_photo, newer] {
            *changed = changeOnDisk(photo, QStringLiteral("rename"), newer);
        });
        endDialogsAfterTheLimit(&window);
        const bool overwrite = button == QLatin1String("editSaveOverwrite");
        QCOMPARE(window.confirmDiscardEdits(), overwrite);
        QVERIFY(*changed);
        QCOMPARE(asked->size(), 2);
        QVERIFY(asked->at(0).warning.isEmpty());
        QVERIFY(!asked->at(1).warning.isEmpty());
        QCOMPARE(asked->at(1).overwrite, QStringLiteral("Overwrite newer file"));
        QCOMPARE(readAll(m_photo) == newer, !overwrite);
        QCOMPARE(window.editor()->isVisible(), !overwrite);
    }

    // Closing the window with edits over a file that another program replaced asks the same question.
    void closingOverANewerFileWarns_data() { overwriteOrKeepEditing(); }

    void closingOverANewerFileWarns()
    {
        QFETCH(QString, button);
        MainWindow window;
        enterEditor(window);
        makeChange(window);
        const QByteArray newer = storedPng(Qt::yellow);
        QVERIFY(changeOnDisk(m_photo, QStringLiteral("rename"), newer));
        const auto asked = std::make_shared<QVector<Question>>();
        ModalWatch watch;
        answerQuestions(watch, {button}, asked);
        endDialogsAfterTheLimit(&window);
        const bool overwrite = button == QLatin1String("editSaveOverwrite");
        QCOMPARE(window.close(), overwrite);
        QCOMPARE(asked->size(), 1);
        QCOMPARE(asked->first().overwrite, QStringLiteral("Overwrite newer file"));
        QVERIFY(!asked->first().warning.isEmpty());
        QCOMPARE(window.isVisible(), !overwrite);
        QCOMPARE(readAll(m_photo) == newer, !overwrite);
    }

    // The warning and the buttons show whole in every interface language. The question keeps its fixed width
    // where its row of buttons fits in it; the European languages' buttons are wider than 560 px in this
    // platform's font already without the warning, and the question grows to hold them.
    void newerFileQuestionIsWholeInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("fixedWidth");
        const QStringList wideButtons = {"de-DE", "fr-FR", "es-ES", "pt-PT"};
        for (const ui_language::Language &language : ui_language::supported()) {
            const bool fixedWidth = !wideButtons.contains(language.code);
            QTest::addRow("%s dark", qPrintable(language.code)) << language.code << QStringLiteral("dark") << fixedWidth;
            if (language.code == QLatin1String("de-DE") || language.code == QLatin1String("ja-JP"))
                QTest::addRow("%s light", qPrintable(language.code)) << language.code << QStringLiteral("light")
                                                                     << fixedWidth;
        }
    }

    void newerFileQuestionIsWholeInEveryLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, theme);
        QFETCH(bool, fixedWidth);
        QVERIFY(ui_language::install(language));
        const QString themeBefore = viewer_theme::modeStorage();
        viewer_theme::setMode(theme);
        struct Seen
        {
            int width = 0;
            QStringList cut;
            QString warning;
            bool grabbed = false;
        };
        const auto seen = std::make_shared<Seen>();
        const QString screen = QStringLiteral("mainwindow_edit_save_newer_%1_%2").arg(language, theme);
        ModalWatch watch;
        const auto shown = onNextModal(watch, [seen, screen](QDialog *dialog) {
            QApplication::processEvents();
            seen->width = dialog->width();
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                if (label->isVisibleTo(dialog) && label->height() < label->heightForWidth(label->width()))
                    seen->cut << label->text();
            }
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->isVisibleTo(dialog) && button->width() < button->sizeHint().width())
                    seen->cut << button->text();
            }
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("editSaveNewerOnDisk")))
                seen->warning = label->text();
            seen->grabbed = widget_test::saveScreen(dialog->grab(), screen);
            dialog->reject();
        }, QStringLiteral("editSaveDialog"), kDialogLimitMs);
        QObject scope;
        endDialogsAfterTheLimit(&scope);
        edit_save_dialog::ask(nullptr, m_photo, overwrite_reason::Reason(), true);
        viewer_theme::setMode(themeBefore);
        ui_language::install(QStringLiteral("en-US"));
        QVERIFY(*shown);
        QVERIFY(seen->grabbed);
        if (fixedWidth)
            QCOMPARE(seen->width, 560);
        QVERIFY(!seen->warning.isEmpty());
        QVERIFY2(seen->cut.isEmpty(), qPrintable(seen->cut.join(QLatin1String(" | "))));
    }

    void finishWithChangesAsks()
    {
        MainWindow window;
        enterEditor(window);
        makeChange(window);
        int asked = 0;
        edit_save_dialog::setAnswerForTest([&](QWidget *, const QString &, bool) { return ++asked, 0; });
        emit window.editor()->finishRequested();
        QCOMPARE(asked, 1);
        QVERIFY(window.editor()->isVisible());
        edit_save_dialog::setAnswerForTest([](QWidget *, const QString &, bool) { return 4; });
        emit window.editor()->finishRequested();
        QVERIFY(!window.editor()->isVisible());
    }

    void keysGoToTheEditor()
    {
        MainWindow window;
        enterEditor(window);
        makeChange(window);
        const auto press = [&](const QKeySequence &sequence) {
            const int combination = sequence[0];
            QTest::keyClick(&window, Qt::Key(combination & ~int(Qt::KeyboardModifierMask)),
                            Qt::KeyboardModifiers(combination & int(Qt::KeyboardModifierMask)));
        };
        press(QKeySequence::keyBindings(QKeySequence::Undo).value(0));
        QVERIFY(!window.editor()->needsSave());
        press(QKeySequence::keyBindings(QKeySequence::Redo).value(0));
        QVERIFY(window.editor()->needsSave());

        // A key without an editor rule is left alone: Space does not step to another image here.
        const QString shown = MainWindowTestAccess::currentPath(window);
        QTest::keyClick(&window, Qt::Key_Space);
        QTest::keyClick(&window, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(window.editor()->isVisible());
        QCOMPARE(MainWindowTestAccess::currentPath(window), shown);

        // Escape runs the editor's cancel cascade, which ends in the question while changes are unsaved.
        int asked = 0;
        edit_save_dialog::setAnswerForTest([&](QWidget *, const QString &, bool) { return ++asked, 4; });
        for (int i = 0; i < 4 && window.editor()->isVisible(); ++i)
            QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.editor()->isVisible());
        QCOMPARE(asked, 1);
    }

    // After the Text tool has placed a text, undo and redo keys work at once, without a click on the page,
    // whether the text was committed with Return or by choosing another tool in the title bar.
    void undoAfterTheTextTool()
    {
        MainWindow window;
        enterEditor(window);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ImageEditorWidget *editor = window.editor();
        ImageEditorTestAccess access(*editor);
        // Keys go where the window sends them: to the widget that has the focus now.
        const auto press = [&](const QKeySequence &sequence) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
            const int combination = sequence[0];
            QTest::keyClick(target, Qt::Key(combination & ~int(Qt::KeyboardModifierMask)),
                            Qt::KeyboardModifiers(combination & int(Qt::KeyboardModifierMask)));
        };
        const QKeySequence undo = QKeySequence::keyBindings(QKeySequence::Undo).value(0);
        const QKeySequence redo = QKeySequence::keyBindings(QKeySequence::Redo).value(0);
        for (const bool byToolSwitch : {false, true}) {
            access.setTool(ImageEditorWidget::Text);
            editor_test::click(*editor, QPointF(10, 10));
            QVERIFY(!access.textInput()->isHidden());
            QTRY_VERIFY_WITH_TIMEOUT(access.textInput()->hasFocus(), 5000);
            QTest::keyClicks(access.textInput(), QStringLiteral("Hi"));
            if (byToolSwitch)
                access.setTool(ImageEditorWidget::Rectangle);
            else
                QTest::keyClick(access.textInput(), Qt::Key_Return);
            QVERIFY(access.textInput()->isHidden());
            QCOMPARE(access.elements().size(), 1);
            press(undo);
            QCOMPARE(access.elements().size(), 0);
            press(redo);
            QCOMPARE(access.elements().size(), 1);
            press(undo);
            QCOMPARE(access.elements().size(), 0);
        }
    }

    // In crop mode the arrow keys move the crop selection, wherever the focus is in the window: 1 source
    // pixel, 10 with Shift, never out of the picture.
    void arrowKeysMoveTheCropSelection()
    {
        MainWindow window;
        enterEditor(window);
        ImageEditorWidget *editor = window.editor();
        ImageEditorTestAccess access(*editor);
        access.setTool(ImageEditorWidget::Crop);
        QVERIFY(access.cropMode());
        editor_test::drag(*editor, {QPointF(10, 10), QPointF(30, 30)});
        const QRectF drawn = access.cropRect();
        QCOMPARE(drawn, QRectF(10, 10, 20, 20));
        for (QWidget *focus : {static_cast<QWidget *>(editor), static_cast<QWidget *>(&window)}) {
            focus->setFocus();
            access.cropRect() = drawn;
            QTest::keyClick(focus, Qt::Key_Right);
            QTest::keyClick(focus, Qt::Key_Down);
            QCOMPARE(access.cropRect(), drawn.translated(1, 1));
            QTest::keyClick(focus, Qt::Key_Left, Qt::ShiftModifier);
            QTest::keyClick(focus, Qt::Key_Up, Qt::ShiftModifier);
            QCOMPARE(access.cropRect(), drawn.translated(-9, -9));
            // The 60 x 40 photo: Shift+Right stops at the right edge.
            for (int i = 0; i < 6; ++i)
                QTest::keyClick(focus, Qt::Key_Right, Qt::ShiftModifier);
            QCOMPARE(access.cropRect().right(), 60.0);
        }
        QVERIFY(access.cropMode());
        QVERIFY(editor->isVisible());
    }

    void savedFileBecomesTheShownMedium()
    {
        MainWindow window;
        enterEditor(window);
        makeChange(window);
        const QString copy = m_dir.filePath(QStringLiteral("photo copy.png"));
        QVERIFY(window.editor()->image().save(copy));
        const quint64 generation = window.openGeneration();
        emit window.editor()->saved(copy);
        QCOMPARE(MainWindowTestAccess::currentPath(window), copy);
        QVERIFY(window.openGeneration() > generation);
        QCOMPARE(window.currentImage(), window.editor()->image());
        QVERIFY(waitUntil([&] { return !window.isScanRunning(); }));
        QVERIFY(waitUntil([&] { return window.mediaVersions().contains(copy); }));
        QFile::remove(copy);
    }

    void question()
    {
        const QString path = m_dir.filePath(QString(120, QLatin1Char('n')) + QStringLiteral(".png"));
        bool checked = false;
        QTimer::singleShot(50, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The checks run first; the dialog closes whatever they find, so a failure cannot hang the test.
            checkQuestion(dialog, path);
            checked = !QTest::currentTestFailed();
            if (auto *discard = dialog->findChild<QPushButton *>(QStringLiteral("editSaveDiscard")))
                discard->click();
            else
                dialog->done(-1);
        });
        const int result = edit_save_dialog::ask(nullptr, path, {overwrite_reason::NoWriter});
        QVERIFY(checked);
        QCOMPARE(result, 4);
    }
};

QTEST_MAIN(TestMainWindowEditing)
#include "tst_mainwindowediting.moc"
