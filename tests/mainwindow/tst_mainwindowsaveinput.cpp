// Input given while an Overwrite runs, as a user gives it: keys and clicks go to the X server (an Xvfb that this
// program starts, through its XTEST extension) and reach the window as any other. What the user meant for the
// editor acts on no page once the save is over and the editor has closed: no trash question for the photo just
// saved, no step to another photo. The viewer takes the next click after the save. Without an X server the
// tests skip.

#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"

#include "editor/editortesthelpers.h"
#include "editor/imageeditorwidget.h"
#include "mainwindow/editsavedialog.h"
#include "support/xsession.h"

#include <QAbstractButton>
#include <QSaveFile>
#include <QSemaphore>
#include <QToolButton>

#include <atomic>

using navigation_test::absolute;
using navigation_test::waitUntil;
using navigation_test::writeImage;

namespace {

QByteArray g_display;

// X keysyms (X11/keysymdef.h) of the keys the rows press.
constexpr unsigned long kDelete = 0xffff;
constexpr unsigned long kRight = 0xff53;
constexpr unsigned long kHome = 0xff50;

// Counts the presses and releases of keys and of the pointer's buttons that reach the program. Installed after the
// save's own handling of input, it sees each of them before that does.
class InputSeen : public QObject
{
public:
    int keyReleases = 0;
    int buttonReleases = 0;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            ++keyReleases;
        else if (event->type() == QEvent::MouseButtonRelease)
            ++buttonReleases;
        return false;
    }
};

QPoint centreOnScreen(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace

class TestMainWindowSaveInput : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return absolute(m_dir->filePath(name)); }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("Needs Xvfb");
    }

    void init()
    {
        // The photo has a neighbour on each side to step to, and one before it for Home.
        m_dir.reset(new QTemporaryDir(QDir::homePath() + QStringLiteral("/saveinput-XXXXXX")));
        QVERIFY(m_dir->isValid());
        QVERIFY(writeImage(path("a-first.png"), Qt::darkRed, QSize(120, 80)));
        QVERIFY(writeImage(path("m-photo.png"), Qt::darkCyan, QSize(120, 80)));
        QVERIFY(writeImage(path("z-last.png"), Qt::darkGreen, QSize(120, 80)));
    }

    void cleanup()
    {
        edit_save_dialog::setAnswerForTest({});
        ImageEditorWidget::setFileSystemForTest({});
    }

    // A key or a click given while the save writes the file. The click lands where the viewer's Delete button
    // lies once the editor has closed.
    void inputDuringOverwriteActsOnNoPage_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("Delete") << "delete";
        QTest::newRow("Right") << "right";
        QTest::newRow("Home") << "home";
        QTest::newRow("click on Delete") << "click";
    }

    void inputDuringOverwriteActsOnNoPage()
    {
        QFETCH(QString, input);
        const QString photo = path("m-photo.png");
        MainWindow window;
        window.move(40, 40);
        QVERIFY(file_commands_test::showWindow(window));
        QVERIFY(file_commands_test::openAndSettle(window, photo));
        QVERIFY(waitUntil([&] { return window.imageFilesInCurrentDirectory().size() == 3; }));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *deleteButton = window.findChild<QAbstractButton *>(QStringLiteral("deleteFileButton"));
        auto *editButton = window.findChild<QAbstractButton *>(QStringLiteral("editImageButton"));
        QVERIFY(deleteButton && deleteButton->isVisible());
        QVERIFY(editButton && editButton->isVisible());
        const QPoint deleteAt = centreOnScreen(deleteButton);
        const QPoint editAt = centreOnScreen(editButton);

        MainWindowTestAccess::beginImageEditing(window);
        ImageEditorWidget *editor = window.editor();
        QVERIFY(editor->isVisible());
        QVERIFY(waitUntil([&] { return editor->width() > 200; }));
        ImageEditorTestAccess(*editor).documentContent().waitForFinished();
        editor_test::drag(*editor, {QPointF(10, 10), QPointF(60, 40)});
        QVERIFY(editor->needsSave());

        // The file is put in place only once the input has reached the program (or could not within the limit,
        // when the save holds it back).
        QSemaphore given;
        ImageEditorWidget::FileSystem fileSystem;
        fileSystem.commit = [&given](QSaveFile &file) {
            given.tryAcquire(1, 60000);
            return file.commit();
        };
        ImageEditorWidget::setFileSystemForTest(fileSystem);
        edit_save_dialog::setAnswerForTest(
            [](QWidget *, const QString &, bool) { return int(edit_save_dialog::Overwrite); });

        InputSeen seen;
        bool sent = false;
        bool arrived = false;
        QElapsedTimer sinceSent;
        QTimer tick;
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, &window, [&] {
            if (!sent) {
                auto *note = editor->findChild<QLabel *>(QStringLiteral("imageEditorSavingNote"));
                if (!note || !note->isVisible())
                    return;
                qApp->installEventFilter(&seen);
                if (input == QLatin1String("click"))
                    sent = x_session::click(g_display, deleteAt.x(), deleteAt.y());
                else
                    sent = x_session::pressKey(g_display, input == QLatin1String("delete") ? kDelete
                                                   : input == QLatin1String("right")      ? kRight
                                                                                          : kHome);
                sinceSent.start();
                if (!sent) {
                    tick.stop();
                    given.release();
                }
                return;
            }
            arrived = input == QLatin1String("click") ? seen.buttonReleases > 0 : seen.keyReleases > 0;
            // Input the save holds back never arrives: the limit only ends the wait for it then.
            if (arrived || sinceSent.elapsed() > 20000) {
                tick.stop();
                given.release();
            }
        });
        tick.start();

        ModalWatch watch;
        auto *done = editor->toolbar()->findChild<QPushButton *>(QStringLiteral("editorDoneButton"));
        QVERIFY(done);
        done->click();
        qApp->removeEventFilter(&seen);
        QVERIFY2(sent, "the X server took no input");
        QVERIFY2(!editor->isVisible(), "the Overwrite closes the editor");

        // The next click after the save: behind whatever the X server still held, so anything of the save's time
        // would act first.
        QVERIFY(x_session::click(g_display, editAt.x(), editAt.y()));
        QTRY_VERIFY_WITH_TIMEOUT(editor->isVisible(), 30000);
        QCOMPARE(MainWindowTestAccess::currentPath(window), photo);
        QCOMPARE(watch.seenNames(), QStringList());
        QVERIFY(QFile::exists(photo));
        // Given during the save, it reached the program then, and went no further.
        QVERIFY(arrived);
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    navigation_test::isolateHome(home.path());
    const pid_t xvfb = x_session::useXvfb("1280x800x24", &g_display);
    int result = 0;
    {
        QApplication app(argc, argv);
        widget_test::isolateSettings(home.path() + QStringLiteral("/settings"));
        TestMainWindowSaveInput test;
        result = QTest::qExec(&test, argc, argv);
    }
    x_session::stop(xvfb);
    return result;
}

#include "tst_mainwindowsaveinput.moc"
