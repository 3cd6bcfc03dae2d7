#include "mainwindow/mainwindowtestaccess.h"
#include "mainwindow/navigationtesthelpers.h"

#include "editor/editortesthelpers.h"
#include "mainwindow/editsavedialog.h"
#include "support/metadatafixtures.h"
#include "viewer/imageviewertoolbar.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>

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

// Closes the next modal dialog (the editor's "Save failed" message) as soon as it shows.
void closeNextModal()
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
        else
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(10, *poll);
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
    QCOMPARE(overwrite->toolTip(), QStringLiteral("This format or location cannot be overwritten. Use Save as."));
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
    void showPhoto(MainWindow &window)
    {
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.openImageFile(m_photo, false));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        QVERIFY(waitUntil([&] { return !window.isScanRunning(); }));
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
        if (!commitWorks) {
            fileSystem.commit = [](QSaveFile &file) { file.cancelWriting(); return false; };
            closeNextModal();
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
        QString said;
        bool windowShown = false;
        bool grabbed = false;
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [poll, &said, &windowShown, &grabbed, &window] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QLatin1String("messageDialog")) {
                QTimer::singleShot(10, *poll);
                return;
            }
            for (QLabel *label : dialog->findChildren<QLabel *>())
                said += label->text() + QLatin1Char('\n');
            windowShown = window.isVisible();
            grabbed = widget_test::saveScreen(dialog->grab(), QStringLiteral("mainwindow_close_save_notice"));
            dialog->accept();
        };
        QTimer::singleShot(10, *poll);
        QVERIFY(window.close());
        QVERIFY2(said.contains(QStringLiteral("Not kept, as it is damaged: XMP.")), qPrintable(said));
        QVERIFY(windowShown);
        QVERIFY(grabbed);
        QVERIFY(!window.isVisible());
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
        const int result = edit_save_dialog::ask(nullptr, path, false);
        QVERIFY(checked);
        QCOMPARE(result, 4);
    }
};

QTEST_MAIN(TestMainWindowEditing)
#include "tst_mainwindowediting.moc"
