#include "mainwindow/navigationtesthelpers.h"

#include "app/viewertheme.h"
#include "media/samenamepairing.h"
#include "support/motionfixtures.h"
#include "viewer/imagepreviewlabel.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace navigation_test;

namespace {

// A PNG of one colour at exactly these bytes of a name: whatever the program makes of names, the file system
// gets the bytes as they are.
bool writePngAtName(const QByteArray &name, const QColor &color)
{
    const QByteArray png = pngBytes(color);
    if (png.isEmpty())
        return false;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, png.constData(), size_t(png.size())) == png.size();
    return ::close(fd) == 0 && written;
}

// The colour at the middle of the window's current image; invalid while it has none.
QColor shownColor(const MainWindow &window)
{
    const QImage image = window.currentImage();
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

// Runs `action` on the open dialog once it is shown; a dialog still open afterwards is cancelled, so that a
// failing test never hangs in its modal loop.
void whenOpenDialogShows(const std::function<void(QFileDialog *)> &action, bool *ran)
{
    QTimer::singleShot(0, [action, ran] {
        QFileDialog *dialog = nullptr;
        waitUntil([&] {
            dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }, 10000);
        if (!dialog)
            return;
        action(dialog);
        *ran = true;
        if (dialog->isVisible())
            dialog->reject();
    });
}

QAbstractItemView *visibleView(QFileDialog *dialog)
{
    const QList<QAbstractItemView *> views = dialog->findChildren<QAbstractItemView *>();
    for (QAbstractItemView *view : views) {
        // The list or detail view of the files, not the sidebar of places.
        if (view->isVisible() && view->selectionModel()
            && (view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView")))
            return view;
    }
    return nullptr;
}

// Selects the entry of `path` in the dialog's visible list, as a click would.
bool selectInList(QFileDialog *dialog, const QString &path)
{
    QAbstractItemView *view = visibleView(dialog);
    if (!view)
        return false;
    // The list may show Qt's file-system model through the dialog's proxy (the one that writes sizes and
    // dates in the interface language): find the entry in the file-system model and map it to the view.
    auto *files = dialog->findChild<QFileSystemModel *>();
    if (!files)
        return false;
    QAbstractProxyModel *proxy = dialog->proxyModel();
    QModelIndex index;
    waitUntil([&] {
        index = files->index(path);
        if (proxy)
            index = proxy->mapFromSource(index);
        return index.isValid();
    }, 10000);
    if (!index.isValid())
        return false;
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

QPushButton *openThisFolderButton(QFileDialog *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    if (!box)
        return nullptr;
    const QList<QAbstractButton *> buttons = box->buttons();
    for (QAbstractButton *button : buttons) {
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole && box->standardButton(button) == QDialogButtonBox::NoButton)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

} // namespace

class TestMainWindowNavigation : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QStringList makeImages(int count, const QString &folder = QString())
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QString file = path(folder + QStringLiteral("m%1.png").arg(i));
            if (!writeImage(file))
                return QStringList();
            files << absolute(file);
        }
        return files;
    }

private slots:
    void init()
    {
        setSameNamePairingEnabled(true);
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
    }

    void boundaryHints_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("steps");
        // After each step: the index shown, or -1 when the step stopped at the boundary with its hint.
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("last, next: hint, then wrap") << 3 << 2 << QList<int>{1, 1} << QList<int>{-1, 0};
        QTest::newRow("first, previous: hint, then wrap") << 3 << 0 << QList<int>{-1, -1} << QList<int>{-1, 2};
        QTest::newRow("an open in between brings the hint back")
            << 3 << 2 << QList<int>{1, -1, 1, 1, 1} << QList<int>{-1, 1, 2, -1, 0};
        QTest::newRow("the other direction proceeds") << 3 << 2 << QList<int>{1, -1} << QList<int>{-1, 1};
        QTest::newRow("middle steps freely") << 3 << 1 << QList<int>{1, -1, -1} << QList<int>{2, 1, 0};
        QTest::newRow("single medium re-opens itself")
            << 1 << 0 << QList<int>{1, 1, -1, -1} << QList<int>{-1, 0, -1, 0};
        QTest::newRow("two media, previous from the first") << 2 << 0 << QList<int>{-1, -1} << QList<int>{-1, 1};
    }

    void boundaryHints()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(QList<int>, steps);
        QFETCH(QList<int>, shown);
        const QStringList files = makeImages(count);
        QCOMPARE(files.size(), count);

        MainWindow window;
        QVERIFY(window.openImageDirectory(m_dir.path(), files.at(start)));
        QVERIFY(waitUntil([&] { return window.currentFilePathForTest() == files.at(start) && idle(window); }));

        int index = start;
        for (int i = 0; i < steps.size(); ++i) {
            const quint64 generation = window.openGeneration();
            window.openAdjacentImageForTest(steps.at(i));
            if (shown.at(i) < 0) {
                QCOMPARE(window.openGeneration(), generation);
                QCOMPARE(window.currentFilePathForTest(), files.at(index));
                if (QLabel *toast = window.toastLabel())
                    QCOMPARE(toast->text(), steps.at(i) < 0 ? "Already the first image" : "Already the last image");
            } else {
                index = shown.at(i);
                QCOMPARE(window.openGeneration(), generation + 1);
                QCOMPARE(window.currentFilePathForTest(), files.at(index));
            }
        }
    }

    // The shown file goes away from outside (deleted, moved to another folder or renamed from a shell): once
    // the folder is listed again without it, a step goes on from the place where it stood.
    void stepsFromWhereAGoneFileStood_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("shown"); // file name after the step
        QTest::newRow("deleted, next") << "delete" << 1 << 1 << "m2.png";
        QTest::newRow("deleted, previous") << "delete" << 1 << -1 << "m0.png";
        QTest::newRow("moved away, next") << "move" << 2 << 1 << "m3.png";
        QTest::newRow("renamed, next") << "rename" << 1 << 1 << "m2.png";
        QTest::newRow("renamed, previous") << "rename" << 1 << -1 << "m0.png";
        QTest::newRow("the last deleted, next wraps") << "delete" << 3 << 1 << "m0.png";
        QTest::newRow("the first deleted, previous wraps") << "delete" << 0 << -1 << "m3.png";
    }

    void stepsFromWhereAGoneFileStood()
    {
        QFETCH(QString, how);
        QFETCH(int, start);
        QFETCH(int, step);
        QFETCH(QString, shown);
        const QStringList files = makeImages(4);
        QCOMPARE(files.size(), 4);
        QVERIFY(QDir().mkpath(path("elsewhere")));

        MainWindow window;
        QVERIFY(window.openImageDirectory(m_dir.path(), files.at(start)));
        QVERIFY(waitUntil([&] {
            return window.currentFilePathForTest() == files.at(start) && window.imageFilesInCurrentDirectory() == files
                && idle(window);
        }));
        const QString gone = files.at(start);
        if (how == QLatin1String("delete"))
            QVERIFY(QFile::remove(gone));
        else if (how == QLatin1String("move"))
            QVERIFY(QFile::rename(gone, path("elsewhere/moved.png")));
        else
            QVERIFY(QFile::rename(gone, path("z-renamed.png")));
        QVERIFY(waitUntil([&] { return !window.imageFilesInCurrentDirectory().contains(gone) && idle(window); }));
        QCOMPARE(window.currentFilePathForTest(), gone);

        QVERIFY(window.openAdjacentImageForTest(step));
        QCOMPARE(window.currentFilePathForTest(), absolute(path(shown)));
    }

    // Linux names are bytes: a file whose name is not UTF-8 is listed, stepped onto and over in both directions,
    // and opened by its path (as the command line hands it over), like any other.
    void nameThatIsNotUtf8()
    {
        const QByteArray folder = QFile::encodeName(m_dir.path()) + '/';
        const QByteArray oddName = folder + "b\xff\xfe.png";
        QVERIFY(writePngAtName(folder + "a.png", Qt::red));
        QVERIFY(writePngAtName(oddName, Qt::green));
        QVERIFY(writePngAtName(folder + "c.png", Qt::blue));

        MainWindow window;
        QVERIFY(window.openImageDirectory(m_dir.path(), path("a.png")));
        QVERIFY(waitUntil([&] {
            return window.imageFilesInCurrentDirectory().size() == 3 && shownColor(window) == QColor(Qt::red)
                && idle(window);
        }));
        const QString odd = window.imageFilesInCurrentDirectory().at(1);
        QCOMPARE(QFile::encodeName(odd), oddName);
        QVERIFY(QFileInfo(odd).isFile());

        const QList<int> steps{1, 1, -1, -1};
        const QList<QColor> colors{Qt::green, Qt::blue, Qt::green, Qt::red};
        for (int i = 0; i < steps.size(); ++i) {
            QVERIFY2(window.openAdjacentImageForTest(steps.at(i)), qPrintable(QStringLiteral("step %1").arg(i)));
            QVERIFY2(waitUntil([&] { return shownColor(window) == colors.at(i) && idle(window); }),
                     qPrintable(QStringLiteral("step %1").arg(i)));
        }
        QVERIFY(window.openAdjacentImageForTest(1));
        QCOMPARE(QFile::encodeName(window.currentFilePathForTest()), oddName);

        MainWindow opened;
        QVERIFY(opened.openPath(QFile::decodeName(oddName)));
        QVERIFY(waitUntil([&] { return shownColor(opened) == QColor(Qt::green) && idle(opened); }));
        QCOMPARE(QFile::encodeName(opened.currentFilePathForTest()), oddName);
    }

    // A step onto a listed neighbour that left the disk before the listing caught up does not stay put: it
    // shows the neighbour's card saying why, and the next press goes on past it. The card of a name that is
    // not UTF-8 is grabbed in English and German, in both themes.
    void aStepOntoAGoneNeighbourGoesOn_data()
    {
        QTest::addColumn<QByteArray>("goneName");
        QTest::addColumn<int>("step");
        QTest::newRow("next") << QByteArray("b.png") << 1;
        QTest::newRow("previous") << QByteArray("b.png") << -1;
        QTest::newRow("next, a name that is not UTF-8") << QByteArray("b\xff\xfe.png") << 1;
        QTest::newRow("previous, a name that is not UTF-8") << QByteArray("b\xff\xfe.png") << -1;
    }

    void aStepOntoAGoneNeighbourGoesOn()
    {
        QFETCH(QByteArray, goneName);
        QFETCH(int, step);
        const QByteArray folder = QFile::encodeName(m_dir.path()) + '/';
        QVERIFY(writePngAtName(folder + "a.png", Qt::red));
        QVERIFY(writePngAtName(folder + goneName, Qt::green));
        QVERIFY(writePngAtName(folder + "c.png", Qt::blue));
        const QString start = path(step > 0 ? "a.png" : "c.png");
        const QString beyond = path(step > 0 ? "c.png" : "a.png");

        MainWindow window;
        window.setLanguage(QStringLiteral("en-US"));
        window.applyLanguage();
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.openImageDirectory(m_dir.path(), start));
        QVERIFY(waitUntil([&] {
            return window.imageFilesInCurrentDirectory().size() == 3 && window.currentFilePathForTest() == start
                && !window.currentImage().isNull() && idle(window);
        }));

        // Removed from a shell; the step comes before the folder's change is reported.
        QVERIFY(::unlink((folder + goneName).constData()) == 0);
        QVERIFY(window.openAdjacentImageForTest(step));
        QCOMPARE(QFile::encodeName(window.currentFilePathForTest()), folder + goneName);
        QVERIFY(waitUntil([&] { return window.imageLoadFailure().has_value() && idle(window); }));
        ImagePreviewLabel *canvas = window.canvas();
        QVERIFY(canvas);
        QCOMPARE(canvas->loadErrorTitle(),
                 QStringLiteral("Cannot open %1").arg(QFileInfo(window.currentFilePathForTest()).fileName()));
        QCOMPARE(window.imageLoadFailureReason(window.currentFilePathForTest(), *window.imageLoadFailure()),
                 QStringLiteral("The file no longer exists. It may have been moved or deleted."));
        QVERIFY(window.currentImage().isNull());
        QVERIFY(!canvas->hasImage());

        if (goneName.contains('\xff') && step > 0) {
            for (const char *theme : {"dark", "light"}) {
                viewer_theme::setMode(QString::fromLatin1(theme));
                window.applyThemeMode();
                for (const char *language : {"en-US", "de-DE"}) {
                    window.setLanguage(QString::fromLatin1(language));
                    window.applyLanguage();
                    QTest::qWait(50);
                    QVERIFY(widget_test::saveScreen(
                        window.grab(), QStringLiteral("mainwindow_step_gone_name_not_utf8_%1_%2").arg(theme, language)));
                }
            }
            viewer_theme::setMode(QStringLiteral("dark"));
            window.applyThemeMode();
            window.setLanguage(QStringLiteral("en-US"));
            window.applyLanguage();
        }

        // The next press goes on, whether the listing without the gone file has arrived or not.
        QVERIFY(window.openAdjacentImageForTest(step));
        QCOMPARE(window.currentFilePathForTest(), absolute(beyond));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QVERIFY(waitUntil([&] { return window.imageFilesInCurrentDirectory().size() == 2 && idle(window); }));
    }

    // Without a listing, none arrived and none on its way, there is nothing to step through.
    void steppingWithoutListingDoesNothing()
    {
        const QStringList files = makeImages(2);
        MainWindow window;
        QVERIFY(window.openImageFile(files.first(), false));
        QVERIFY(window.imageFilesInCurrentDirectory().isEmpty());
        QVERIFY(!window.openAdjacentImageForTest(1));
        QVERIFY(!window.openAdjacentImageForTest(-1));
        QCOMPARE(window.currentFilePathForTest(), files.first());
    }

    // A step pressed while the listing of the shown file's folder is on its way is not lost: it is carried
    // out when the listing arrives, as if pressed then (boundary hints included).
    void stepsPressedBeforeTheListingArrive_data()
    {
        QTest::addColumn<bool>("openFolder");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("shown");
        QTest::newRow("next") << false << 0 << QList<int>{1} << 1;
        QTest::newRow("two nexts") << false << 0 << QList<int>{1, 1} << 2;
        QTest::newRow("next, previous") << false << 2 << QList<int>{1, -1} << 2;
        QTest::newRow("previous at the first: hint") << false << 0 << QList<int>{-1} << 0;
        QTest::newRow("previous twice at the first: wraps") << false << 0 << QList<int>{-1, -1} << 3;
        QTest::newRow("folder opened, next before its first item shows") << true << 0 << QList<int>{1} << 1;
    }

    void stepsPressedBeforeTheListingArrive()
    {
        QFETCH(bool, openFolder);
        QFETCH(int, start);
        QFETCH(QList<int>, steps);
        QFETCH(int, shown);
        const QStringList files = makeImages(4);
        QCOMPARE(files.size(), 4);

        // The listing waits at its access probe until the steps are in.
        auto listingGate = std::make_shared<QSemaphore>();
        MainWindow::setDirectoryAccessProbeForTest([listingGate](const QString &) {
            listingGate->tryAcquire(1, 30000);
            return 0;
        });
        MainWindow window;
        if (openFolder)
            QVERIFY(window.openPath(m_dir.path()));
        else
            QVERIFY(window.openImageFile(files.at(start), true));
        QVERIFY(window.isScanRunning());
        for (const int step : qAsConst(steps))
            window.openAdjacentImage(step);
        QCOMPARE(window.currentFilePathForTest(), openFolder ? QString() : files.at(start));

        listingGate->release();
        QVERIFY(waitUntil([&] { return !window.isScanRunning() && window.imageFilesInCurrentDirectory() == files; }));
        MainWindow::setDirectoryAccessProbeForTest({});
        QCOMPARE(window.currentFilePathForTest(), files.at(shown));
        QVERIFY(waitUntil([&] { return idle(window); }));
    }

    // An open of another file in between drops the waiting steps: they belonged to what was shown before.
    void anOpenDropsTheWaitingSteps()
    {
        const QStringList files = makeImages(4);
        auto listingGate = std::make_shared<QSemaphore>();
        MainWindow::setDirectoryAccessProbeForTest([listingGate](const QString &) {
            listingGate->tryAcquire(1, 30000);
            return 0;
        });
        MainWindow window;
        QVERIFY(window.openImageFile(files.at(0), true));
        window.openAdjacentImage(1);
        QVERIFY(window.openImageFile(files.at(2), false));
        listingGate->release();
        QVERIFY(waitUntil([&] { return !window.isScanRunning() && window.imageFilesInCurrentDirectory() == files; }));
        MainWindow::setDirectoryAccessProbeForTest({});
        QCOMPARE(window.currentFilePathForTest(), files.at(2));
        QVERIFY(waitUntil([&] { return idle(window); }));
    }

    void countedSwitches_data()
    {
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<int>>("counted");
        QTest::newRow("first medium of a window") << QStringList{"a.png"} << QList<int>();
        QTest::newRow("one switch") << QStringList{"a.png", "b.png"} << QList<int>{StartupTelemetry::Photo};
        QTest::newRow("same path again") << QStringList{"a.png", "b.png", "b.png"}
                                         << QList<int>{StartupTelemetry::Photo};
        QTest::newRow("back again") << QStringList{"a.png", "b.png", "a.png"}
                                    << QList<int>{StartupTelemetry::Photo, StartupTelemetry::Photo};
        QTest::newRow("to a live photo") << QStringList{"a.png", "IMG_0001.jpg"} << QList<int>{StartupTelemetry::Live};
    }

    void countedSwitches()
    {
        QFETCH(QStringList, shown);
        QFETCH(QList<int>, counted);
        QVERIFY(writeImage(path("a.png")));
        QVERIFY(writeImage(path("b.png")));
        QString error;
        const QByteArray movie = motionfixtures::movie(motionfixtures::MovieSpec(), &error);
        QVERIFY2(!movie.isEmpty(), qPrintable(error));
        QVERIFY(writeBytes(path("IMG_0001.jpg"), motionfixtures::jpeg()));
        QVERIFY(writeBytes(path("IMG_0001.MOV"), movie));

        MainWindow window;
        QList<int> kinds;
        window.setNavigationCounterForTest([&kinds](StartupTelemetry::NavigationKind kind) { kinds << kind; });
        for (const QString &name : shown) {
            QVERIFY(window.openImageFile(path(name), false));
            QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        }
        QCOMPARE(kinds, counted);
    }

    void openPathResults()
    {
        QVERIFY(writeBytes(path("notes.txt"), "text"));
        QVERIFY(QDir().mkpath(path("empty")));
        MainWindow window;
        QVERIFY(!window.openPath(path("missing")));
        QVERIFY(!window.openPath(path("notes.txt")));
        QVERIFY(!window.openImageDirectory(path("notes.txt"), QString()));
        QVERIFY(!window.hasContent());
        // A folder is taken before it is listed, also when it holds nothing to show.
        QVERIFY(window.openPath(path("empty")));
        QVERIFY(window.hasContent());
        QVERIFY(waitUntil([&] { return idle(window); }));
        QVERIFY(window.currentFilePathForTest().isEmpty());
    }

    void requestOpenPathGoesThroughTheRegistry()
    {
        const QStringList files = makeImages(1);
        MainWindow window;
        QStringList asked;
        window.m_openPathCallback = [&asked](const QString &path) {
            asked << path;
            return false;
        };
        QVERIFY(!window.requestOpenPath(files.first()));
        QCOMPARE(asked, files);
        QVERIFY(window.currentFilePathForTest().isEmpty());
        window.m_openPathCallback = nullptr;
        QVERIFY(window.requestOpenPath(files.first()));
        QCOMPARE(window.currentFilePathForTest(), files.first());
    }

    // Selecting a folder and pressing Open opens the folder instead of entering it.
    void dialogOpensTheSelectedFolder()
    {
        const QStringList files = makeImages(2, "album/");
        MainWindow window;
        bool ran = false;
        whenOpenDialogShows([&](QFileDialog *dialog) {
            dialog->setDirectory(m_dir.path());
            QVERIFY(selectInList(dialog, path("album")));
            auto *box = dialog->findChild<QDialogButtonBox *>();
            QVERIFY(box);
            QPushButton *open = box->button(QDialogButtonBox::Open);
            QVERIFY(open);
            QVERIFY(waitUntil([&] { return open->isEnabled(); }, 10000));
            open->click();
        }, &ran);
        window.openWithDialog();
        QVERIFY(ran);
        QCOMPARE(window.currentDirectory(), absolute(path("album")));
        QVERIFY(waitUntil([&] { return window.currentFilePathForTest() == files.first() && idle(window); }));
        QCOMPARE(window.imageFilesInCurrentDirectory(), files);
    }

    // "Open this folder" opens the folder being shown, even with a file selected in it.
    void dialogOpensTheShownFolder()
    {
        const QStringList files = makeImages(3, "shown/");
        MainWindow window;
        bool ran = false;
        whenOpenDialogShows([&](QFileDialog *dialog) {
            dialog->setDirectory(path("shown"));
            dialog->selectFile(files.last());
            QPushButton *button = openThisFolderButton(dialog);
            QVERIFY(button);
            button->click();
        }, &ran);
        window.openWithDialog();
        QVERIFY(ran);
        QCOMPARE(window.currentDirectory(), absolute(path("shown")));
        QVERIFY(waitUntil([&] { return window.currentFilePathForTest() == files.first() && idle(window); }));
    }

    void dialogOpensTheChosenFile()
    {
        const QStringList files = makeImages(3, "files/");
        MainWindow window;
        bool ran = false;
        whenOpenDialogShows([&](QFileDialog *dialog) {
            dialog->setDirectory(path("files"));
            dialog->selectFile(files.at(1));
            auto *box = dialog->findChild<QDialogButtonBox *>();
            QVERIFY(box && box->button(QDialogButtonBox::Open));
            box->button(QDialogButtonBox::Open)->click();
        }, &ran);
        window.openWithDialog();
        QVERIFY(ran);
        QCOMPARE(window.currentFilePathForTest(), files.at(1));

        // Cancelling opens nothing; the next panel starts where the last accepted one was.
        bool cancelled = false;
        QString startedIn;
        whenOpenDialogShows([&](QFileDialog *dialog) {
            startedIn = dialog->directory().absolutePath();
            dialog->reject();
        }, &cancelled);
        window.openWithDialog();
        QVERIFY(cancelled);
        QCOMPARE(startedIn, absolute(path("files")));
        QCOMPARE(window.currentFilePathForTest(), files.at(1));
    }
};

NAVIGATION_TEST_MAIN(TestMainWindowNavigation)
#include "tst_mainwindownavigation.moc"
