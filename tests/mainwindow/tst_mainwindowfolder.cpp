#include "mainwindow/navigationtesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"
#include "mainwindow/ocrworkerpool.h"

#include "media/albumfiles.h"
#include "media/directorymonitor.h"
#include "media/ffmpegplayer.h"
#include "media/samenamepairing.h"
#include "support/jpegsegments.h"
#include "support/motionfixtures.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/videoplayerwidget.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <sys/xattr.h>

using namespace navigation_test;

namespace {

// Every text the toast shows, caught as it is shown (a toast hides again on its own).
class ToastRecorder : public QObject
{
public:
    explicit ToastRecorder(QLabel *toast)
        : m_toast(toast)
    {
        toast->installEventFilter(this);
    }
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_toast && event->type() == QEvent::Show)
            texts << m_toast->text();
        return false;
    }

private:
    QLabel *m_toast;
};

// Finds one line in the first image it is given and none in any later one, so that a second recognition
// shows in the window's lines.
class FirstCallEngine : public OcrEngine
{
public:
    explicit FirstCallEngine(QAtomicInt *calls) : m_calls(calls) {}
    QString displayName() const override { return QStringLiteral("FirstCall"); }
    OcrResult recognize(const QImage &, const QStringList &) override
    {
        OcrResult result;
        result.success = true;
        result.engine = displayName();
        if (m_calls->fetchAndAddOrdered(1) == 0) {
            result.text = QStringLiteral("Hello");
            result.lines = {OcrLine{QRect(4, 4, 30, 10), result.text, 0.0f}};
        }
        return result;
    }

private:
    QAtomicInt *m_calls;
};

// The colour at the middle of the strip's tile of `row`; invalid while the tile is not loaded.
QColor tileColor(MainWindow &window, int row)
{
    auto *list = window.thumbnailList()->findChild<QListWidget *>(QStringLiteral("thumbnailList"));
    QListWidgetItem *item = list ? list->item(row) : nullptr;
    if (!item)
        return QColor();
    const QImage tile = item->data(ImageThumbnailList::ThumbnailPixmapRole).value<QPixmap>().toImage();
    return tile.isNull() ? QColor() : QColor(tile.pixel(tile.width() / 2, tile.height() / 2));
}

// Writes a PNG of one colour over the file's content in place, as `cp` or `cat >` onto an existing name does:
// the same file, opened, truncated and written, with no file made, removed or renamed.
bool rewriteInPlace(const QString &path, const QColor &color)
{
    const QByteArray png = pngBytes(color);
    if (png.isEmpty())
        return false;
    QFile file(path);
    return file.exists() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(png) == png.size();
}

} // namespace

class TestMainWindowFolder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Makes a file whose content fits its name: images, a JPEG photo and a movie that pair by name, text.
    bool make(const QString &name)
    {
        const QString target = path(name);
        if (name.endsWith('/'))
            return QDir().mkpath(target);
        if (name.endsWith(".png") || name.endsWith(".PNG"))
            return writeImage(target);
        if (name.endsWith(".jpg"))
            return writeBytes(target, motionfixtures::jpeg());
        if (name.endsWith(".MOV") || name.endsWith(".mov")) {
            QString error;
            const QByteArray movie = motionfixtures::movie(motionfixtures::MovieSpec(), &error);
            if (movie.isEmpty())
                qWarning() << error;
            return !movie.isEmpty() && writeBytes(target, movie);
        }
        return writeBytes(target, "not media");
    }

    QStringList paths(const QStringList &names) const
    {
        QStringList result;
        for (const QString &name : names)
            result << absolute(path(name));
        return result;
    }

    // Opens the folder and waits for its first listing and the medium it opens.
    bool openAndSettle(MainWindow &window, const QString &folder)
    {
        return window.openPath(folder) && waitUntil([&] { return window.scanGeneration() >= 1 && idle(window); });
    }

private slots:
    void init()
    {
        setSameNamePairingEnabled(true);
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
    }

    void cleanup() { MainWindow::setDirectoryAccessProbeForTest({}); }

    void listingRules_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("supported types only") << QStringList{"a.png", "b.txt", "c.mov", "D.PNG", "e.psd"}
                                              << QStringList{"a.png", "c.mov", "D.PNG"};
        QTest::newRow("hidden files skipped") << QStringList{".hidden.png", "shown.png"} << QStringList{"shown.png"};
        QTest::newRow("natural order") << QStringList{"img10.png", "img2.png", "IMG1.png"}
                                       << QStringList{"IMG1.png", "img2.png", "img10.png"};
        QTest::newRow("paired video removed") << QStringList{"IMG_0001.jpg", "IMG_0001.MOV", "other.mov"}
                                              << QStringList{"IMG_0001.jpg", "other.mov"};
        QTest::newRow("no recursion, no folders") << QStringList{"sub/inner.png", "folder.png/", "top.png"}
                                                  << QStringList{"top.png"};
        QTest::newRow("no media") << QStringList{"readme.txt"} << QStringList();
        QTest::newRow("empty folder") << QStringList() << QStringList();
    }

    void listingRules()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, listed);
        for (const QString &name : files)
            QVERIFY2(make(name), qPrintable(name));

        MainWindow window;
        QVERIFY(openAndSettle(window, m_dir.path()));
        QCOMPARE(window.currentDirectory(), absolute(m_dir.path()));
        QCOMPARE(window.imageFilesInCurrentDirectory(), paths(listed));

        const QHash<QString, QString> versions = window.mediaVersions();
        QCOMPARE(versions.size(), listed.size());
        for (const QString &file : paths(listed))
            QCOMPARE(versions.value(file), album_files::mediaFileVersion(file));
        QVERIFY(window.accessBanner() == nullptr || window.accessBanner()->isHidden());
        if (!listed.isEmpty() && listed.first().endsWith(".png"))
            QCOMPARE(window.currentFilePathForTest(), paths(listed).first());
        if (listed.isEmpty()) {
            QVERIFY(window.currentFilePathForTest().isEmpty());
            if (window.toastLabel())
                QCOMPARE(window.toastLabel()->text(), window.uiText("noImagesMessage"));
        }
    }

    // Linux file names are bytes: a folder with accents is listed as the file system spells it.
    void accentedFolderIsListed()
    {
        const QString folder = path(QString::fromUtf8("Fotos d\xc3\xa9j\xc3\xa0 vues"));
        QVERIFY(writeImage(folder + "/caf\xc3\xa9.png"));
        bool denied = true;
        QCOMPARE(MainWindow::imageFilesInDirectory(folder, &denied, {}),
                 QStringList{absolute(folder + QString::fromUtf8("/caf\xc3\xa9.png"))});
        QVERIFY(!denied);
    }

    void cancelledListingIsEmpty()
    {
        QVERIFY(writeImage(path("a.png")));
        const CancelFlag token = makeCancelFlag();
        cancel(token);
        QVERIFY(MainWindow::imageFilesInDirectory(m_dir.path(), nullptr, token).isEmpty());
        QVERIFY(MainWindow::imageFilesInDirectory(QString(), nullptr, {}).isEmpty());
    }

    void refusedFolder_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("banner");
        QTest::newRow("EACCES") << EACCES << true;
        QTest::newRow("EPERM") << EPERM << true;
        QTest::newRow("other failure") << EIO << false;
    }

    // A folder the system refuses to list keeps the opened file browsable alone, under the access banner.
    void refusedFolder()
    {
        QFETCH(int, error);
        QFETCH(bool, banner);
        QVERIFY(writeImage(path("a.png")));
        QVERIFY(writeImage(path("b.png")));
        const QString folder = absolute(m_dir.path());
        MainWindow::setDirectoryAccessProbeForTest([folder, error](const QString &probed) {
            return probed == folder ? error : 0;
        });
        bool denied = false;
        QVERIFY(MainWindow::imageFilesInDirectory(folder, &denied, {}).isEmpty());
        QCOMPARE(denied, banner);

        MainWindow window;
        window.resize(800, 600);
        QVERIFY(window.openPath(path("b.png")));
        QVERIFY(waitUntil([&] { return window.scanGeneration() >= 1 && idle(window); }));
        QCOMPARE(window.currentFilePathForTest(), absolute(path("b.png")));
        QCOMPARE(window.imageFilesInCurrentDirectory(), banner ? paths({"b.png"}) : QStringList());
        QVERIFY(!window.currentImage().isNull());
        if (QWidget *bar = window.accessBanner()) {
            QCOMPARE(!bar->isHidden(), banner);
            if (banner) {
                QLabel *label = bar->findChild<QLabel *>();
                QVERIFY(label);
                // A refused permission here: choosing the folder again cannot change it, so no button is offered.
                QCOMPARE(label->text(), "This file is open, but you do not have permission to list its folder.");
                auto *button = bar->findChild<QPushButton *>("chooseSiblingDirectory");
                QVERIFY(button);
                QVERIFY(button->isHidden());
                QVERIFY(widget_test::saveScreen(window.grab(), "mainwindow-access-banner"));
            }
        }
    }

    // A folder opened by itself that cannot be listed has no open file for the access banner to speak of: the
    // window says that the folder cannot be listed instead, and not that it holds no images.
    void refusedFolderOpenedByItself()
    {
        QVERIFY(writeImage(path("a.png")));
        const QString folder = absolute(m_dir.path());
        MainWindow::setDirectoryAccessProbeForTest([folder](const QString &probed) {
            return probed == folder ? EACCES : 0;
        });
        MainWindow window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ToastRecorder recorder(window.toastLabel());
        const QStringList &toasts = recorder.texts;
        QVERIFY(window.openPath(folder));
        QVERIFY(waitUntil([&] { return window.scanGeneration() >= 1 && idle(window) && !toasts.isEmpty(); }));
        QVERIFY(window.currentFilePathForTest().isEmpty());
        QVERIFY(window.accessBanner() == nullptr || window.accessBanner()->isHidden());
        QCOMPARE(toasts, QStringList{"You do not have permission to list this folder."});
        // The toast goes; the welcome page keeps saying which folder could not be listed.
        auto *notice = window.findChild<QLabel *>(QStringLiteral("welcomeNotice"));
        QVERIFY(notice);
        QVERIFY(!notice->isHidden());
        QCOMPARE(notice->toolTip(), QStringLiteral("You do not have permission to list this folder.\n") + folder);
        QVERIFY(widget_test::saveScreen(window.grab(), "mainwindow-refused-folder"));
    }

    // Each opened folder is listed twice (the fresh watch reports once); the second listing changes nothing.
    void freshWatchListingChangesNothing()
    {
        QVERIFY(writeImage(path("a.png")));
        QVERIFY(writeImage(path("b.png")));
        MainWindow window;
        QVERIFY(window.openPath(m_dir.path()));
        QVERIFY(waitUntil([&] { return window.scanGeneration() >= 2 && idle(window); }));
        QVERIFY(!window.currentImage().isNull());
        QCOMPARE(window.imageDecodeStartCount(), 1);
        QCOMPARE(window.openGeneration(), quint64(1));
        QCOMPARE(window.imageFilesInCurrentDirectory(), paths({"a.png", "b.png"}));
    }

    // Reports every 100 ms end in one re-listing once they stop.
    void changeBurstRelistsOnce()
    {
        QVERIFY(writeImage(path("a.png")));
        MainWindow window;
        QVERIFY(window.openPath(m_dir.path()));
        QVERIFY(waitUntil([&] { return window.scanGeneration() >= 2 && idle(window); }));
        auto *monitor = window.findChild<DirectoryMonitor *>();
        QVERIFY(monitor);

        // A machine too busy to keep the 100 ms rhythm splits the burst; such a round is played again.
        for (int round = 0; round < 5; ++round) {
            const quint64 settled = window.scanGeneration();
            QElapsedTimer clock;
            qint64 longestGap = 0;
            for (int i = 0; i < 10; ++i) {
                if (i > 0)
                    longestGap = std::max(longestGap, clock.restart());
                else
                    clock.start();
                emit monitor->changed();
                QTest::qWait(100);
            }
            QVERIFY(waitUntil([&] { return window.scanGeneration() > settled && idle(window); }));
            // Long enough for a second quiet period to have ended.
            QTest::qWait(600);
            if (longestGap >= 200)
                continue;
            QCOMPARE(window.scanGeneration(), settled + 1);
            return;
        }
        QSKIP("The machine never kept a 100 ms rhythm of change reports");
    }

    void reportsAreIgnoredAfterClose()
    {
        QVERIFY(writeImage(path("a.png")));
        MainWindow window;
        QVERIFY(window.openPath(m_dir.path()));
        QVERIFY(waitUntil([&] { return window.scanGeneration() >= 2 && idle(window); }));
        window.close();
        const quint64 settled = window.scanGeneration();
        emit window.findChild<DirectoryMonitor *>()->changed();
        QTest::qWait(600);
        QCOMPARE(window.scanGeneration(), settled);
    }

    // Opening folder B while folder A is still being listed applies only B.
    void folderAThenBAppliesB()
    {
        QVERIFY(writeImage(path("A/a1.png")));
        QVERIFY(writeImage(path("A/a2.png")));
        QVERIFY(writeImage(path("B/b1.png")));
        MainWindow window;
        QVERIFY(window.openPath(path("A")));
        QVERIFY(window.isScanRunning());
        QVERIFY(window.openPath(path("B")));
        QCOMPARE(window.currentDirectory(), absolute(path("B")));
        QVERIFY(window.imageFilesInCurrentDirectory().isEmpty());
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QCOMPARE(window.imageFilesInCurrentDirectory(), paths({"B/b1.png"}));
        QCOMPARE(window.currentFilePathForTest(), absolute(path("B/b1.png")));
        QCOMPARE(window.imageDecodeStartCount(), 1);
    }

    // A file rewritten on disk while shown is decoded again; a new file joins the list in sorted place.
    void changesOnDiskReachTheWindow()
    {
        QVERIFY(writeImage(path("a.png"), Qt::red));
        QVERIFY(writeImage(path("c.png")));
        MainWindow window;
        QVERIFY(window.openPath(m_dir.path()));
        QVERIFY(waitUntil([&] { return window.scanGeneration() >= 2 && idle(window); }));
        QCOMPARE(window.currentImage().pixel(1, 1), QColor(Qt::red).rgb());

        QVERIFY(writeImage(path("a.png"), Qt::blue));
        QVERIFY(touchLater(path("a.png")));
        QVERIFY(waitUntil([&] {
            return !window.currentImage().isNull() && window.currentImage().pixel(1, 1) == QColor(Qt::blue).rgb()
                && idle(window);
        }));
        QCOMPARE(window.imageDecodeStartCount(), 2);
        QCOMPARE(window.mediaVersions().value(absolute(path("a.png"))), album_files::mediaFileVersion(path("a.png")));

        QVERIFY(writeImage(path("b.png")));
        QVERIFY(waitUntil([&] { return window.imageFilesInCurrentDirectory().size() == 3 && idle(window); }));
        QCOMPARE(window.imageFilesInCurrentDirectory(), paths({"a.png", "b.png", "c.png"}));
        QCOMPARE(window.currentFilePathForTest(), absolute(path("a.png")));
        QCOMPARE(window.imageDecodeStartCount(), 2);
    }

    // The shown photo rewritten while the rest of its folder never calms down (a sync client's lock file made
    // and removed every 100 ms) is shown anew long before the folder is quiet; the reports go on for 5 s.
    void rewrittenShownFileIsShownInABusyFolder_data()
    {
        QTest::addColumn<bool>("byRename");
        QTest::newRow("written in place") << false;
        QTest::newRow("delivered through a rename") << true;
    }

    void rewrittenShownFileIsShownInABusyFolder()
    {
        QFETCH(bool, byRename);
        QVERIFY(writeImage(path("a.png"), Qt::red));
        QVERIFY(writeImage(path("b.png"), Qt::green));
        MainWindow window;
        QVERIFY(openAndSettle(window, m_dir.path()));
        QTest::qWait(600); // the monitor's first report after the watch is in place has come and gone
        QVERIFY(waitUntil([&] { return idle(window); }));
        QCOMPARE(QColor(window.currentImage().pixel(1, 1)), QColor(Qt::red));

        const QString lock = path(".sync.lock");
        int ticks = 0;
        QTimer churn;
        churn.setInterval(100);
        connect(&churn, &QTimer::timeout, this, [&] {
            if (++ticks >= 50)
                churn.stop();
            if (QFile::exists(lock))
                QFile::remove(lock);
            else
                writeBytes(lock, "busy");
        });
        churn.start();
        QVERIFY(waitUntil([&] { return ticks >= 5; }));
        if (byRename) {
            QVERIFY(writeBytes(path(".a.png.part"), pngBytes(Qt::blue)));
            QVERIFY(::rename(QFile::encodeName(path(".a.png.part")).constData(),
                             QFile::encodeName(path("a.png")).constData()) == 0);
        } else {
            QVERIFY(rewriteInPlace(path("a.png"), Qt::blue));
        }
        QVERIFY(waitUntil([&] {
            const QImage shown = window.currentImage();
            return (!shown.isNull() && QColor(shown.pixel(1, 1)) == QColor(Qt::blue)) || !churn.isActive();
        }));
        const bool stillBusy = churn.isActive();
        churn.stop();
        QVERIFY2(stillBusy, "the rewritten photo waited for the folder to calm down");
        QCOMPARE(window.currentFilePathForTest(), absolute(path("a.png")));
    }

    // A shown video that another program replaces is opened again at the place it was paused at, as a photo is
    // decoded again; a change that keeps its bytes leaves it as it was.
    void changedShownVideo_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reopened");
        QTest::newRow("another clip renamed over it: reopened") << "other rename" << true;
        QTest::newRow("another clip copied over it: reopened") << "other write" << true;
        QTest::newRow("chmod: kept") << "chmod" << false;
        QTest::newRow("touch: kept") << "touch" << false;
        QTest::newRow("the same bytes renamed over it: kept") << "same rename" << false;
    }

    void changedShownVideo()
    {
        QFETCH(QString, change);
        QFETCH(bool, reopened);
        QString error;
        const QString clip = path("clip.mp4");
        QVERIFY2(makeSilentClip(clip, QSize(64, 48), 25, 3.0, &error), qPrintable(error));
        const QString other = path("other.mkv.part");
        QVERIFY2(makeSilentClip(path("other.mp4"), QSize(96, 64), 25, 2.0, &error), qPrintable(error));
        QVERIFY(QFile::rename(path("other.mp4"), other));
        const QByteArray original = [&] {
            QFile file(clip);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(!original.isEmpty());

        MainWindow window;
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.openPath(clip));
        QVERIFY(window.isVideoMode());
        QVERIFY(waitUntil([&] { return window.scanGeneration() >= 2 && idle(window); }));
        QVERIFY(waitUntil([&] { return MainWindowTestAccess::shownVideoDigestKnown(window); }));
        VideoPlayerWidget *page = window.videoPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(page->duration() > 2500, 10000);
        page->player()->setPosition(1200);
        QTRY_COMPARE_WITH_TIMEOUT(page->position(), qint64(1200), 10000);
        QVERIFY(!page->isPlaying());
        QSignalSpy opens(page, &VideoPlayerWidget::viewModeChanged);

        const QByteArray name = QFile::encodeName(clip);
        if (change == "other rename") {
            QVERIFY(::rename(QFile::encodeName(other).constData(), name.constData()) == 0);
        } else if (change == "other write") {
            QFile source(other);
            QFile target(clip);
            QVERIFY(source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(target.write(source.readAll()) > 0);
        } else if (change == "chmod") {
            QVERIFY(::chmod(name.constData(), 0600) == 0);
        } else if (change == "touch") {
            QVERIFY(touchLater(clip));
        } else {
            QVERIFY(writeBytes(path(".clip.mp4.sync"), original));
            QVERIFY(::rename(QFile::encodeName(path(".clip.mp4.sync")).constData(), name.constData()) == 0);
        }
        const QString onDisk = album_files::mediaFileVersion(clip);
        QVERIFY(waitUntil([&] {
            return window.mediaVersions().value(absolute(clip)) == onDisk && !window.isScanRunning();
        }, 10000));

        QVERIFY(window.isVideoMode());
        QCOMPARE(page->currentPath(), absolute(clip));
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(page->position() - 1200) <= 40, 10000);
        QVERIFY(!page->isPlaying());
        if (reopened) {
            QVERIFY(opens.count() >= 1);
            QTRY_VERIFY_WITH_TIMEOUT(page->duration() > 0 && page->duration() < 2500, 10000);
            // The new clip's wider frame is the one shown.
            QTRY_VERIFY_WITH_TIMEOUT(!page->currentFrame().isNull()
                                         && page->currentFrame().width() * 10 > page->currentFrame().height() * 14,
                                     10000);
        } else {
            QCOMPARE(opens.count(), 0);
            QVERIFY(page->duration() > 2500);
        }
    }

    // A folder renamed, moved or removed from outside while one of its photos shows: the window notices (through
    // the folder's parent, or when a step finds its file gone before that), empties the list so the arrows
    // grey out, and says the folder went; a step then still says so. A folder moved back is listed again.
    void folderLeavingItsPlace_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stepFirst");
        QTest::newRow("renamed, noticed by the watch") << "rename" << false;
        QTest::newRow("renamed, a step finds it first") << "rename" << true;
        QTest::newRow("moved into another folder") << "move" << false;
        QTest::newRow("removed") << "remove" << false;
    }

    void folderLeavingItsPlace()
    {
        QFETCH(QString, how);
        QFETCH(bool, stepFirst);
        QVERIFY(writeImage(path("Camera/a.png"), Qt::red));
        QVERIFY(writeImage(path("Camera/b.png"), Qt::green));
        QVERIFY(writeImage(path("Camera/c.png"), Qt::blue));
        QVERIFY(QDir().mkpath(path("elsewhere")));
        MainWindow window;
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(openAndSettle(window, path("Camera")));
        QVERIFY(waitUntil([&] { return window.imageFilesInCurrentDirectory().size() == 3 && idle(window); }));
        // The monitor's first report after the watch is in place has come and gone.
        QTest::qWait(600);
        QVERIFY(waitUntil([&] { return idle(window); }));
        ToastRecorder toasts(window.toastLabel());
        const QString shown = window.currentFilePathForTest();

        const QString moved = how == "move" ? path("elsewhere/Camera") : path("Camera_moved");
        if (how == "remove")
            QVERIFY(QDir(path("Camera")).removeRecursively());
        else
            QVERIFY(QDir().rename(path("Camera"), moved));
        if (stepFirst) {
            // Before any report could have arrived: the step lands on a file that is gone and says why.
            window.openAdjacentImageForTest(1);
            QCOMPARE(toasts.texts, QStringList{QStringLiteral("The folder was moved or removed")});
        }
        QVERIFY(waitUntil([&] { return window.imageFilesInCurrentDirectory().isEmpty() && idle(window); }, 10000));
        QVERIFY(toasts.texts.contains(QStringLiteral("The folder was moved or removed")));
        QCOMPARE(window.currentFilePathForTest(), shown);
        QVERIFY(!window.currentImage().isNull());

        // With the list empty the arrows are off, and a step says why nothing happens.
        window.toastLabel()->hide();
        toasts.texts.clear();
        window.openAdjacentImageForTest(1);
        QCOMPARE(toasts.texts, QStringList{QStringLiteral("The folder was moved or removed")});
        QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("mainwindow_folder_moved_away")));

        if (how == "remove")
            return;
        QVERIFY(QDir().rename(moved, path("Camera")));
        QVERIFY(waitUntil([&] { return window.imageFilesInCurrentDirectory().size() == 3 && idle(window); }, 10000));
        QCOMPARE(window.imageFilesInCurrentDirectory(), paths({"Camera/a.png", "Camera/b.png", "Camera/c.png"}));
        QVERIFY(window.openAdjacentImageForTest(1));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
    }

    // A file rewritten in place gets a fresh tile in the strip after the quiet period, whether it is shown or
    // not; stepped onto, it shows its new picture beside its new tile.
    void fileWrittenInPlaceGetsAFreshTile_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("a file beside the shown one") << 1;
        QTest::newRow("the shown file") << 0;
    }

    void fileWrittenInPlaceGetsAFreshTile()
    {
        QFETCH(int, row);
        const QStringList names{"a.png", "b.png", "c.png"};
        QVERIFY(writeImage(path("a.png"), Qt::red));
        QVERIFY(writeImage(path("b.png"), Qt::green));
        QVERIFY(writeImage(path("c.png"), Qt::blue));
        MainWindow window;
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.thumbnailList()->setCollapsed(false);
        QVERIFY(openAndSettle(window, m_dir.path()));
        QVERIFY(waitUntil([&] {
            return tileColor(window, 0) == QColor(Qt::red) && tileColor(window, 1) == QColor(Qt::green)
                && tileColor(window, 2) == QColor(Qt::blue) && idle(window);
        }));
        QTest::qWait(600); // the monitor's first report after the watch is in place has come and gone
        QVERIFY(waitUntil([&] { return idle(window); }));

        QVERIFY(rewriteInPlace(path(names.at(row)), Qt::yellow));
        QVERIFY(waitUntil([&] { return tileColor(window, row) == QColor(Qt::yellow) && idle(window); }, 10000));
        QCOMPARE(window.imageFilesInCurrentDirectory(), paths(names));
        if (row != 0)
            QVERIFY(window.openAdjacentImageForTest(1));
        QVERIFY(waitUntil([&] {
            const QImage shown = window.currentImage();
            return !shown.isNull() && QColor(shown.pixel(1, 1)) == QColor(Qt::yellow) && idle(window);
        }));
        QCOMPARE(window.currentFilePathForTest(), absolute(path(names.at(row))));
        QCOMPARE(tileColor(window, row), QColor(Qt::yellow));
    }

    // Showing Trip/Camera/x2.png, a folder above Camera is renamed away (a step finds the file gone, says the
    // folder was moved or removed and empties the list) and back: the list comes back by itself, and the
    // arrows step again.
    void folderComesBackWithTheFolderAbove_data()
    {
        QTest::addColumn<QString>("renamed");
        QTest::newRow("its parent") << "Trip";
        QTest::newRow("two levels up") << "Photos";
    }

    void folderComesBackWithTheFolderAbove()
    {
        QFETCH(QString, renamed);
        const QString base = renamed == "Trip" ? QString() : QStringLiteral("Photos/");
        const QString camera = base + "Trip/Camera/";
        QVERIFY(writeImage(path(camera + "x1.png"), Qt::red));
        QVERIFY(writeImage(path(camera + "x2.png"), Qt::green));
        QVERIFY(writeImage(path(camera + "x3.png"), Qt::blue));
        MainWindow window;
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.openImageDirectory(path(camera), path(camera + "x2.png")));
        QVERIFY(waitUntil([&] {
            return window.imageFilesInCurrentDirectory().size() == 3 && !window.currentImage().isNull() && idle(window);
        }));
        QTest::qWait(600); // the monitor's first report after the watch is in place has come and gone
        QVERIFY(waitUntil([&] { return idle(window); }));
        ToastRecorder toasts(window.toastLabel());
        const QString shown = window.currentFilePathForTest();

        const QString folderAbove = path(renamed);
        QVERIFY(QDir().rename(folderAbove, folderAbove + "2"));
        window.openAdjacentImageForTest(1);
        QVERIFY(waitUntil([&] { return window.imageFilesInCurrentDirectory().isEmpty() && idle(window); }, 10000));
        QVERIFY(toasts.texts.contains(QStringLiteral("The folder was moved or removed")));
        QCOMPARE(window.currentFilePathForTest(), shown);

        QVERIFY(QDir().rename(folderAbove + "2", folderAbove));
        QVERIFY(waitUntil([&] { return window.imageFilesInCurrentDirectory().size() == 3 && idle(window); }, 10000));
        QCOMPARE(window.imageFilesInCurrentDirectory(),
                 paths({camera + "x1.png", camera + "x2.png", camera + "x3.png"}));
        QVERIFY(window.openAdjacentImageForTest(1));
        QCOMPARE(window.currentFilePathForTest(), absolute(path(camera + "x3.png")));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
    }

    // A re-listing keeps what was made of the shown photo while the photo itself is the same file (the folder
    // changed around it: a JPEG's version stamp carries the folder's time) or holds the very bytes it was shown
    // from (a chmod, a desktop tag, a touch, a sync client delivering the same bytes through a rename): its
    // turned, zoomed view, its recognised lines and its translation stay. Other bytes are shown afresh, and what
    // was made of the old ones goes. The re-listing is the watch's own.
    void relistingKeepsWhatWasMadeOfTheShownFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("another file saved beside it: kept") << "beside" << true;
        QTest::newRow("chmod: kept") << "chmod" << true;
        QTest::newRow("desktop tag: kept") << "tag" << true;
        QTest::newRow("touch: kept") << "touch" << true;
        QTest::newRow("the same bytes renamed over it: kept") << "same rename" << true;
        QTest::newRow("the same bytes written over it: kept") << "same write" << true;
        QTest::newRow("the shown file rewritten: dropped") << "rewrite" << false;
        QTest::newRow("other bytes renamed over it: dropped") << "other rename" << false;
        QTest::newRow("other bytes of its size written over it: dropped") << "other same size" << false;
    }

    void relistingKeepsWhatWasMadeOfTheShownFile()
    {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        using Access = MainWindowTestAccess;
        const QString photo = path("photo.jpg");
        const QByteArray original = motionfixtures::jpeg(motionfixtures::PhotoSpec(),
                                                         jpegsegments::segment(0xFE, "shot on a sunny day"));
        QVERIFY(writeBytes(photo, original));
        QAtomicInt calls(0);
        OcrWorkerPool::instance()->waitForDone();
        OcrWorkerPool::instance()->engine.reset();
        OcrWorkerPool::setEngineFactoryForTest(
            [&calls](const QString &) -> std::unique_ptr<OcrEngine> { return std::make_unique<FirstCallEngine>(&calls); });

        MainWindow window;
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.openPath(m_dir.path()));
        QVERIFY(waitUntil([&] { return window.scanGeneration() >= 2 && idle(window); }));
        QVERIFY(waitUntil([&] { return Access::ocrLines(window).size() == 1; }, 60000));
        QTest::qWait(600); // the monitor's first report after the watch is in place has come and gone
        QVERIFY(waitUntil([&] { return idle(window); }));
        const int decodes = window.imageDecodeStartCount();

        // A translation shown over the photo, turned and zoomed in.
        QImage translated(window.currentImage().size(), QImage::Format_RGB32);
        translated.fill(Qt::yellow);
        const QVector<OcrLine> translatedLines{OcrLine{QRect(4, 4, 30, 10), QStringLiteral("Hallo"), 0.0f}};
        Access::setTranslation(window, translated, translatedLines, false);
        Access::showImageTranslation(window, true);
        window.canvas()->rotateRight();
        window.canvas()->zoomIn();
        const QJsonObject view = window.canvas()->viewState();
        QCOMPARE(view.value("rotation").toInt(), 90);
        QVERIFY(!view.value("fit").toBool());
        QCOMPARE(window.canvas()->ocrLines().size(), 1);

        const QByteArray name = QFile::encodeName(photo);
        const QString delivered = path(".photo.jpg.sync");
        if (change == "beside") {
            QVERIFY(writeImage(path("photo-translated.png"), Qt::yellow));
        } else if (change == "chmod") {
            QVERIFY(::chmod(name.constData(), 0600) == 0);
        } else if (change == "tag") {
            const QByteArray tags("holiday,sea");
            if (::setxattr(name.constData(), "user.xdg.tags", tags.constData(), size_t(tags.size()), 0) != 0)
                QSKIP("The file system keeps no user attributes");
        } else if (change == "touch") {
            QVERIFY(touchLater(photo));
        } else if (change == "same rename" || change == "other rename") {
            motionfixtures::PhotoSpec larger;
            larger.size = QSize(80, 60);
            QVERIFY(writeBytes(delivered, change == "same rename" ? original : motionfixtures::jpeg(larger)));
            QVERIFY(::rename(QFile::encodeName(delivered).constData(), name.constData()) == 0);
        } else if (change == "same write" || change == "other same size") {
            const QByteArray other = motionfixtures::jpeg(motionfixtures::PhotoSpec(),
                                                          jpegsegments::segment(0xFE, "shot on a rainy day"));
            QCOMPARE(other.size(), original.size());
            QFile file(photo);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QByteArray &bytes = change == "same write" ? original : other;
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        } else {
            QVERIFY(writeImage(photo, Qt::red, QSize(80, 60)));
            QVERIFY(touchLater(photo));
        }
        const QString onDisk = album_files::mediaFileVersion(photo);
        QVERIFY(onDisk != window.mediaVersions().value(absolute(photo)));
        QVERIFY(waitUntil([&] {
            return window.mediaVersions().value(absolute(photo)) == onDisk
                && window.imageFilesInCurrentDirectory().size() == (change == "beside" ? 2 : 1) && idle(window);
        }, 10000));

        if (kept) {
            QCOMPARE(window.imageDecodeStartCount(), decodes);
            QVERIFY(Access::translationShown(window));
            QCOMPARE(window.canvas()->image(), translated);
            QCOMPARE(window.canvas()->ocrLines().size(), 1);
            QCOMPARE(window.canvas()->ocrLines().first().text, QStringLiteral("Hallo"));
            QCOMPARE(window.canvas()->viewState(), view);
            QCOMPARE(Access::ocrLines(window).size(), 1);
            QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("mainwindow_relisting_kept_")
                                                              + QString(change).replace(' ', '_')));
            // The original with its recognised lines is still there behind the translation.
            Access::showImageTranslation(window, false);
            QCOMPARE(window.canvas()->ocrLines().first().text, QStringLiteral("Hello"));
        } else {
            QCOMPARE(window.imageDecodeStartCount(), decodes + 1);
            QVERIFY(Access::translatedImage(window).isNull());
            QVERIFY(!Access::translationShown(window));
            QVERIFY(window.canvas()->image() != translated);
            QVERIFY(window.canvas()->viewState() != view);
            // Its recognition runs again and finds nothing this time.
            QVERIFY(waitUntil([&] { return calls.loadAcquire() >= 2 && !window.isImageDecodeRunning(); }, 60000));
            QVERIFY(waitUntil([&] { return Access::ocrLines(window).isEmpty(); }));
            QVERIFY(window.canvas()->ocrLines().isEmpty());
        }
        OcrWorkerPool::instance()->waitForDone();
        OcrWorkerPool::setEngineFactoryForTest({});
        OcrWorkerPool::instance()->engine.reset();
    }
};

NAVIGATION_TEST_MAIN(TestMainWindowFolder)
#include "tst_mainwindowfolder.moc"
