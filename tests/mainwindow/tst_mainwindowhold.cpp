#include "mainwindow/navigationtesthelpers.h"

#include "viewer/imagepreviewlabel.h"

#include <QKeyEvent>

#include <memory>

using namespace navigation_test;

namespace {

// Large enough that the window shows a reduced first look of each photo before its full decode.
const QSize kPhotoSize(3240, 2832);
constexpr int kPhotos = 7;

// One picture put on the canvas: the photo's index in the folder and whether it was a reduced first look.
struct Shown {
    int photo;
    bool firstLook;
    bool operator==(const Shown &other) const { return photo == other.photo && firstLook == other.firstLook; }
};

} // namespace

Q_DECLARE_METATYPE(QVector<Shown>)

namespace QTest {
template <>
inline char *toString(const QVector<Shown> &shown)
{
    QStringList parts;
    for (const Shown &one : shown)
        parts << QStringLiteral("%1%2").arg(one.photo).arg(one.firstLook ? QStringLiteral(" look") : QString());
    return qstrdup(qPrintable(parts.join(QStringLiteral(", "))));
}
} // namespace QTest

class TestMainWindowHold : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QStringList m_photos;

    QString photo(int index) const { return absolute(m_dir.filePath(QStringLiteral("photo-%1.jpg").arg(index))); }

    // A shown, active window on photo 0 of the listed folder, with every job of that first show done and the
    // preview cache empty, so that each step decodes its file.
    std::unique_ptr<MainWindow> settledWindow(QVector<Shown> *shown)
    {
        auto window = std::make_unique<MainWindow>();
        window->resize(480, 360);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        int prefetched = 0;
        window->setPrefetchObserverForTest([&prefetched](const QString &) { ++prefetched; });
        if (!window->openPath(photo(0)))
            return nullptr;
        // Both neighbours are fetched ahead after the first show; then the chain ends.
        if (!waitUntil([&] {
                return !window->currentImage().isNull() && idle(*window) && prefetched == 2 && !window->isPrefetchRunning()
                    && !window->isPrefetchScheduled() && window->imageFilesInCurrentDirectory().size() == kPhotos;
            }))
            return nullptr;
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        window->setPrefetchObserverForTest(nullptr);
        window->clearPreviewCache();
        window->setShownPictureObserverForTest([this, shown](const QString &path, bool firstLook) {
            shown->append({int(m_photos.indexOf(path)), firstLook});
        });
        return window;
    }

    // The key as the toolkit delivers it: through the shortcut map for a press, straight for a release, with
    // the server's time stamp (0: none).
    static void key(MainWindow &window, bool press, bool autoRepeat, ulong timestamp = 0)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        if (press && qt_sendShortcutOverrideEvent(target, timestamp, Qt::Key_Right, Qt::NoModifier, QString(), autoRepeat))
            return;
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(),
                        autoRepeat);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(target, &event);
    }

    // A settled window whose shown decodes and fetches ahead wait until `land` lets them go, with the pictures
    // it has put on its canvas since it settled.
    struct Session {
        QVector<Shown> shown;
        std::unique_ptr<MainWindow> window;
        std::unique_ptr<PoolBlocker> decode;
        std::unique_ptr<PoolBlocker> prefetch;

        // Lets the shown decode go and waits until the current file's own image is up and every look is back.
        bool land()
        {
            decode.reset();
            const bool shownAll = waitUntil([this] { return !window->currentImage().isNull() && idle(*window); });
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            return shownAll;
        }
    };

    std::unique_ptr<Session> session()
    {
        auto made = std::make_unique<Session>();
        made->window = settledWindow(&made->shown);
        if (!made->window)
            return nullptr;
        made->decode = std::make_unique<PoolBlocker>(MainWindow::imageDecodePool());
        made->prefetch = std::make_unique<PoolBlocker>(MainWindow::adjacentImagePool());
        return made;
    }

    // One repeat of a held key: its release and its press carry the same time. The toolkit marks the pair as
    // auto-repeat only when it sees both at once; `marked` false plays the pair it did not recognise.
    static void repeat(MainWindow &window, bool marked, ulong *clock)
    {
        *clock += 50;
        key(window, false, marked, marked ? 0 : *clock);
        key(window, true, marked, marked ? 0 : *clock);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (int i = 0; i < kPhotos; ++i) {
            QVERIFY(writeImage(photo(i), QColor::fromHsv(i * 360 / kPhotos, 200, 220), kPhotoSize));
            m_photos << photo(i);
        }
    }

    void heldKeyShowsPhotosOnTheWayAndLandsFirst_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QVector<Shown>>("during");
        QTest::newRow("repeats marked") << true << QVector<Shown>{{1, true}, {3, true}};
        // A release not known for a repeat's starts the look of the file current then beside the one in flight:
        // one more photo along the way.
        QTest::newRow("repeats told by their time") << false << QVector<Shown>{{1, true}, {2, true}, {3, true}};
    }

    // Right held down: the first press and two repeats step to photo 3. The first looks that arrive during the
    // hold are shown, a passed photo among them; once the key is up on photo 5, only photo 5 appears, first its
    // look and then its full image, although a look of photo 4 was still being decoded.
    void heldKeyShowsPhotosOnTheWayAndLandsFirst()
    {
        QFETCH(bool, marked);
        QFETCH(QVector<Shown>, during);
        ulong clock = 1000;
        std::unique_ptr<Session> run = session();
        QVERIFY(run);
        MainWindow *window = run->window.get();
        const QVector<Shown> &shown = run->shown;
        {
            GlobalPoolBlocker looks;
            key(*window, true, false, clock); // photo 1; its look waits for a thread
            QVERIFY(!window->isStepKeyRepeating());
            repeat(*window, marked, &clock); // photo 2, the look of photo 1 still on its way
            QVERIFY(window->isStepKeyRepeating());
            repeat(*window, marked, &clock); // photo 3
            QCOMPARE(window->currentFilePathForTest(), photo(3));
        }
        // The passed photos' looks, then the current one's, which the chain starts when the last returns. Two
        // looks in flight side by side may finish in either order; one that finishes after a newer photo's
        // look was painted is dropped, so all of them are shown only when they finish in order.
        QVERIFY(waitUntil([&] { return !shown.isEmpty() && shown.last() == during.last(); }));
        if (marked) {
            QCOMPARE(shown, during);
        } else {
            QVERIFY2(shown.size() >= 2, QTest::toString(shown));
            int next = 0;
            for (const Shown &picture : shown) {
                while (next < during.size() && !(during.at(next) == picture))
                    ++next;
                QVERIFY2(next < during.size(), QTest::toString(shown)); // in order, and only looks of the hold
                ++next;
            }
        }

        GlobalPoolBlocker looks;
        repeat(*window, marked, &clock); // photo 4: its look starts and waits
        repeat(*window, marked, &clock); // photo 5
        key(*window, false, false, clock + 20); // let go on photo 5
        QVERIFY(!window->isStepKeyRepeating());
        looks.release();
        const QVector<Shown> duringHold = shown;
        QVERIFY(waitUntil([&] { return shown.size() == duringHold.size() + 1; }));
        QVERIFY(run->land());
        QCOMPARE(window->currentFilePathForTest(), photo(5));
        const QVector<Shown> landed{{5, true}, {5, false}};
        QCOMPARE(shown, duringHold + landed);
    }

    // Separate taps, each a press and a release: a look of a photo already stepped past would appear after a
    // later press, so none is shown; the photo of the last press comes first.
    void separateTapsLandOnTheLastFirst()
    {
        std::unique_ptr<Session> run = session();
        QVERIFY(run);
        MainWindow *window = run->window.get();
        {
            GlobalPoolBlocker looks;
            for (ulong tap = 1; tap <= 3; ++tap) {
                key(*window, true, false, tap * 1000);
                key(*window, false, false, tap * 1000 + 80);
            }
            QCOMPARE(window->currentFilePathForTest(), photo(3));
        }
        QVERIFY(waitUntil([&] { return !run->shown.isEmpty(); }));
        QVERIFY(run->land());
        QCOMPARE(run->shown, (QVector<Shown>{{3, true}, {3, false}}));
    }

    // A tap whose photo's look arrives before the next tap is shown: it is the current photo then.
    void tapWhoseLookArrivesInTimeIsShown()
    {
        std::unique_ptr<Session> run = session();
        QVERIFY(run);
        for (int tap = 1; tap <= 2; ++tap) {
            key(*run->window, true, false);
            key(*run->window, false, false);
            QVERIFY(waitUntil([&] { return run->shown.size() == tap; }));
        }
        QVERIFY(run->land());
        QCOMPARE(run->shown, (QVector<Shown>{{1, true}, {2, true}, {2, false}}));
    }

    // A key held while the window loses the focus is let go elsewhere: the window lands as on a release.
    void losingTheFocusEndsTheHold()
    {
        QVector<Shown> shown;
        std::unique_ptr<MainWindow> window = settledWindow(&shown);
        QVERIFY(window);
        ulong clock = 1000;
        key(*window, true, false, clock);
        repeat(*window, true, &clock);
        QVERIFY(window->isStepKeyRepeating());
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!window->isStepKeyRepeating());
    }
};

NAVIGATION_TEST_MAIN(TestMainWindowHold)
#include "tst_mainwindowhold.moc"
