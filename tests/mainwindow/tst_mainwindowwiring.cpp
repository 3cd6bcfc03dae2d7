/*
 * Drives a real MainWindow from one end and looks at the other: a menu action, button or emitted
 * signal goes in, and the dialog, clipboard, panel page or canvas menu must show the effect. Setup
 * isolates the settings once, before a window is built, and each test then makes its own window.
 * Parts are reached by accessor or by object name, so a renamed object makes the lookup come back
 * null. The clipboard belongs to the whole process, so the copy tests set or overwrite it
 * themselves.
 */
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindowtestaccess.h"

#include "app/mediaexportcontroller.h"
#include "app/widgettesthelpers.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/imageviewertoolbar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Whether the canvas's context menu, built now, offers the entry enabled; false when it is not there.
bool canvasEntryEnabled(ImagePreviewLabel *canvas, const QString &name)
{
    // The caller owns the returned menu; the unique_ptr deletes it with its actions on return.
    std::unique_ptr<QMenu> menu(canvas->createContextMenu());
    auto *action = menu->findChild<QAction *>(name);
    // A missing entry and a disabled one both give false, so a negative answer proves something
    // only next to a positive one for the same name.
    return action && action->isEnabled();
}

} // namespace

class MainWindowWiringTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checkForUpdatesOpensTheSettingsEntry();
    void copyOnAnEmptyPageDoesNothing();
    void copyPutsTheVisiblePageOnTheClipboard();
    void extractTextTogglesThePanel();
    void expandedStripClosesThePanel();
    void translateTabSwitchesThePage();
    void runningExportDisablesTheCanvasExports();

private:
    // A member, so the directory outlives every window of the run and is removed with the test
    // object.
    QTemporaryDir m_settings;
};

void MainWindowWiringTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    // The settings dialog that a test opens reads the AI key: the file-backed secret store, never the keyring.
    widget_test::isolateProgramSettings(m_settings.path());
}

void MainWindowWiringTest::checkForUpdatesOpensTheSettingsEntry()
{
    // No update service in this run: the menu entry still opens the settings on their About page.
    MainWindow window;
    window.show();
    auto *action = window.findChild<QAction *>(QStringLiteral("macCheckUpdatesAction"));
    QVERIFY(action);
    bool seen = false;
    // Registered before trigger(), because seen is checked straight after it without waiting. A
    // failing check inside the lambda is recorded but only leaves the lambda.
    widget_test::whenModalDialogShows(&window, [](QDialog *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("aiSettingsDialog"));
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("settingsTabs"));
        QVERIFY(tabs);
        // Tabs count from 0, so this is the fourth page; a page put in before it shifts the
        // number.
        QCOMPARE(tabs->currentIndex(), 3);
    }, &seen);
    action->trigger();
    QVERIFY(seen);
}

void MainWindowWiringTest::copyOnAnEmptyPageDoesNothing()
{
    MainWindow window;
    window.show();
    // A known text first, so that a cleared or overwritten clipboard shows up as a change.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    auto *copy = window.findChild<QPushButton *>(QStringLiteral("assistantCopyButton"));
    QVERIFY(copy);
    QVERIFY(!copy->isEnabled());
    // click() does nothing on a disabled button. Invoking the signal gets past that and tests what
    // the connected code does with an empty page.
    QMetaObject::invokeMethod(copy, "clicked");
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(window.toastLabel()->isHidden());
}

void MainWindowWiringTest::copyPutsTheVisiblePageOnTheClipboard()
{
    MainWindow window;
    window.show();
    // The hint and the toast are compared with English words below, so the language must not come
    // from the system.
    window.setLanguage(QStringLiteral("en-US"));
    window.applyLanguage();
    auto *recognisePage = qobject_cast<QPlainTextEdit *>(
        window.assistantPanel()->findChild<QStackedWidget *>()->widget(0));
    QVERIFY(recognisePage);
    recognisePage->setPlainText(QStringLiteral("recognised line"));
    auto *copy = window.findChild<QPushButton *>(QStringLiteral("assistantCopyButton"));
    QVERIFY(copy->isEnabled());
    // "recognised line" is 10 letters, a space and 4 letters: the space counts, which makes 15.
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("assistantHint"))->text(), QStringLiteral("15 characters"));
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("recognised line"));
    QCOMPARE(window.toastLabel()->text(), QStringLiteral("Text copied"));
}

void MainWindowWiringTest::extractTextTogglesThePanel()
{
    MainWindow window;
    window.resize(1000, 600);
    window.show();
    // The request toggles, so the checks below hold only if the panel starts closed.
    QVERIFY(window.assistantPanel()->isHidden());
    emit window.toolBar()->extractTextRequested();
    QVERIFY(window.assistantPanel()->isVisible());
    auto *stack = window.assistantPanel()->findChild<QStackedWidget *>();
    QCOMPARE(stack->currentIndex(), 0);
    // The canvas's request goes the same way.
    emit window.canvas()->extractTextRequested();
    QVERIFY(window.assistantPanel()->isHidden());

    // On the translate page the button brings the recognise page.
    window.assistantPanel()->show();
    // An open panel closes on the request only while page 0 shows; on page 1 it stays open and
    // changes page.
    stack->setCurrentIndex(1);
    emit window.toolBar()->extractTextRequested();
    QVERIFY(window.assistantPanel()->isVisible());
    QCOMPARE(stack->currentIndex(), 0);
}

void MainWindowWiringTest::expandedStripClosesThePanel()
{
    MainWindow window;
    window.show();
    emit window.toolBar()->extractTextRequested();
    QVERIFY(window.assistantPanel()->isVisible());
    window.thumbnailList()->setCollapsed(false);
    QVERIFY(window.assistantPanel()->isHidden());
    // Folding the strip again must not bring the panel back: closing it is one-way.
    window.thumbnailList()->setCollapsed(true);
    QVERIFY(window.assistantPanel()->isHidden());
}

void MainWindowWiringTest::translateTabSwitchesThePage()
{
    MainWindow window;
    window.show();
    emit window.toolBar()->extractTextRequested();
    // Both tabs carry the same object name, so only their order tells them apart: index 0 belongs
    // to stack page 0, index 1 to page 1.
    const QList<QToolButton *> tabs =
        window.assistantPanel()->findChildren<QToolButton *>(QStringLiteral("assistantTabButton"));
    QCOMPARE(tabs.size(), 2);
    auto *stack = window.assistantPanel()->findChild<QStackedWidget *>();
    tabs.at(1)->click();
    QCOMPARE(stack->currentIndex(), 1);
    QVERIFY(tabs.at(1)->isChecked());
    QVERIFY(!tabs.at(0)->isChecked());
    tabs.at(0)->click();
    QCOMPARE(stack->currentIndex(), 0);
    QVERIFY(tabs.at(0)->isChecked());
}

void MainWindowWiringTest::runningExportDisablesTheCanvasExports()
{
    MainWindow window;
    window.show();
    ImagePreviewLabel *canvas = window.canvas();
    canvas->setHasMotionVideo(true);
    canvas->setMotionFrame(QImage(8, 8, QImage::Format_RGB32));
    // Both entries must be enabled before the export; otherwise finding them disabled during it
    // would prove nothing.
    QVERIFY(canvasEntryEnabled(canvas, QStringLiteral("exportFrame")));
    QVERIFY(canvasEntryEnabled(canvas, QStringLiteral("exportMotionVideo")));

    // The export job waits for this test; it is let go however the test ends.
    const auto release = std::make_shared<QSemaphore>();
    // A shared_ptr runs its deleter even for a null pointer, so this releases the job when a
    // failed check returns early. Declared after the window, it goes before the window does. When
    // the test passes, the semaphore is released twice and one unit is simply left over.
    const std::shared_ptr<void> letGo(nullptr, [release](void *) { release->release(); });
    MediaExportController *exporter = MainWindowTestAccess::mediaExport(window);
    QTemporaryDir target;
    // The job holds its own reference to the semaphore, which therefore lives as long as the job
    // needs it. Returning false makes the export a failed one.
    exporter->start(QDir(target.path()).filePath(QStringLiteral("frame.png")),
                    [release](QString *) { release->acquire(); return false; }, makeCancelFlag());
    QVERIFY(exporter->isBusy());
    QVERIFY(!canvasEntryEnabled(canvas, QStringLiteral("exportFrame")));
    QVERIFY(!canvasEntryEnabled(canvas, QStringLiteral("exportMotionVideo")));

    // A failed export ends the busy state too.
    release->release();
    // release() only lets the job go on and does not wait for its end, so the busy state is polled
    // while events run.
    QTRY_VERIFY_WITH_TIMEOUT(!exporter->isBusy(), 10000);
    QVERIFY(canvasEntryEnabled(canvas, QStringLiteral("exportFrame")));
    QVERIFY(canvasEntryEnabled(canvas, QStringLiteral("exportMotionVideo")));
}

QTEST_MAIN(MainWindowWiringTest)
#include "tst_mainwindowwiring.moc"
