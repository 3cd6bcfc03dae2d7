// Background downscale and detail decoding of the image canvas: the arithmetic as pure functions, and the
// jobs' staleness rules with a fake region decoder.

#include "canvastesthelpers.h"

#include "viewer/imagepreviewlabel.h"
#include "viewer/imagepreviewlabeldetail.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace canvas_test;

namespace {

// A region decoder that logs its calls, can hold each call until released, and paints its result magenta.
// It synchronises with the standard primitives so that the thread sanitizer sees the hand-overs.
struct FakeDecoder {
    struct Call {
        QString path;
        QRect region;
        int target = 0;
        bool hadCache = false;
    };

    ImagePreviewLabel::RegionDecoder decoder()
    {
        return [this](const QString &path, const std::shared_ptr<ImagePixelCache> &cache, const QRect &region,
                      int target, const CancelFlag &cancel) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                calls.append({path, region, target, bool(cache)});
                opened.wait(lock, [this] { return !gated; });
            }
            LoadedImage result;
            if (fail || isCancelled(cancel))
                return result;
            result.image = QImage(region.size().scaled(target, target, Qt::KeepAspectRatio), QImage::Format_RGB32);
            result.image.fill(Qt::magenta);
            return result;
        };
    }
    int count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.size();
    }
    Call last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.last();
    }
    Call at(int index)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.at(index);
    }
    // Holds every later call until it is let through.
    void hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        gated = true;
    }
    // Lets every held and later call through.
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            gated = false;
        }
        opened.notify_all();
    }

    std::mutex mutex;
    std::condition_variable opened;
    QList<Call> calls;
    bool gated = false;
    std::atomic_bool fail{false};
};

// A 400 x 300 canvas showing a 1000 x 750 grey image decoded from an 8000 x 6000 source.
struct DetailCanvas {
    DetailCanvas()
    {
        label.setMinimumSize(0, 0);
        label.resize(400, 300);
        label.setImage(solid(1000, 750, Qt::gray));
        label.setRegionDecoder(fake.decoder());
        label.setHighResolutionSource(QStringLiteral("/photos/huge.png"), QSize(8000, 6000), nullptr);
    }
    ~DetailCanvas()
    {
        fake.open();
        QThreadPool::globalInstance()->waitForDone();
    }
    void zoom(double scale, const QPointF &anchor = QPointF(199, 149))
    {
        label.setCustomScale(scale, anchor);
        label.grab(); // a paint computes the wanted region
    }
    bool waitForDetail(int timeout = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout) {
            // The paint after a result decides what comes next: a visible part decoded alone asks for its
            // surroundings.
            if (!label.detailImage().isNull() && !label.isDetailRunning() && !label.isDetailScheduled())
                label.grab();
            if (!label.detailImage().isNull() && label.detailRect() == label.detailWanted() && !label.isDetailRunning()
                && !label.isDetailScheduled())
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    FakeDecoder fake;
    ImagePreviewLabel label;
};

} // namespace

class TestImagePreviewLabelDetail : public QObject
{
    Q_OBJECT

private slots:
    void downscaleTarget_data();
    void downscaleTarget();
    void downscaleImage();
    void planDetailExamples_data();
    void planDetailExamples();
    void planDetailBounds_data();
    void planDetailBounds();
    void detailServes_data();
    void detailServes();

    void downscaleInTheBackground();
    void downscaleDebounce();
    void downscaleSkipped_data();
    void downscaleSkipped();
    void downscaleOfAnOlderImageIsDropped();
    void bitmapSourceChoice();

    void noDetailUntilZoomedIn();
    void detailDecodedAndPainted();
    void detailDebounce();
    void detailReusedWhileItCovers();
    void staleJobRefusedAndRetried();
    void viewReturningToARunningJobStillGetsItsDetail();
    void failedDecodeIsNotRetried();
    void newImageDropsTheSource();
    void newSourceWithTheSameRegionIsDecoded();
    void canvasDestroyedDuringAJob();
    void motionFrameHasNoDetail();
    void defaultDecoderCutsTheFilesPixels();
    void wholeSourceServesDetailAtOnce();
    void wholeSourceRefused_data();
    void wholeSourceRefused();
    void wholeSourceArrivingDuringARegionDecode();
    void wholeSourceDroppedWithThePhoto();
    void actualSizeDetailPreparedWhileFitted();
};

void TestImagePreviewLabelDetail::downscaleTarget_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<double>("d");
    QTest::addColumn<QSize>("target");
    QTest::newRow("half") << QSize(4000, 3000) << 0.5 << QSize(2000, 1500);
    QTest::newRow("rounded") << QSize(333, 333) << 0.5 << QSize(167, 167);
    QTest::newRow("at least one pixel") << QSize(4000, 30) << 0.001 << QSize(4, 1);
}

void TestImagePreviewLabelDetail::downscaleTarget()
{
    QFETCH(QSize, image);
    QFETCH(double, d);
    QFETCH(QSize, target);
    QCOMPARE(canvas_detail::downscaleTargetSize(image, d), target);
    // 2000 x 1500 device pixels fit four screens of a 1000 x 750 widget at ratio 2, not at ratio 1.
    QVERIFY(canvas_detail::downscaleWithinBudget(QSize(2000, 1500), QSize(1000, 750), 2.0));
    QVERIFY(canvas_detail::downscaleWithinBudget(QSize(2000, 1500), QSize(1000, 750), 1.0));
    QVERIFY(!canvas_detail::downscaleWithinBudget(QSize(2001, 1500), QSize(1000, 750), 1.0));
}

void TestImagePreviewLabelDetail::downscaleImage()
{
    // A one-pixel checkerboard averages to grey when shrunk smoothly, through the halvings and the final scale.
    QImage checker(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QSize targets[] = {QSize(100, 75), QSize(199, 151), QSize(400, 300), QSize(37, 200)};
    for (const QSize &target : targets) {
        const QImage small = canvas_detail::downscaleImage(checker, target);
        QCOMPARE(small.size(), target);
        const QColor middle = small.pixelColor(target.width() / 2, target.height() / 2);
        QVERIFY2(qAbs(middle.red() - 128) < 20, qPrintable(QString::number(middle.red())));
    }
    QVERIFY(canvas_detail::downscaleImage(QImage(), QSize(10, 10)).isNull());
    QVERIFY(canvas_detail::downscaleImage(checker, QSize(0, 10)).isNull());
}

void TestImagePreviewLabelDetail::planDetailExamples_data()
{
    QTest::addColumn<QRectF>("visibleArea"); // image pixels
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<double>("d");
    QTest::addColumn<QRect>("visible");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<int>("target");

    // A 20000 x 15000 PNG shown as 4096 x 3072 at 1:1 of the source in an 800 x 600 view.
    // (20000 / 4096 = 625 / 128, so source rectangles in multiples of 625 map to whole image pixels.)
    const double s = 20000.0 / 4096.0;
    QTest::newRow("1:1 of the source") << QRectF(1920, 1408, 256, 128) << QSize(4096, 3072) << QSize(20000, 15000)
                                       << s << QRect(9375, 6875, 1250, 625) << QRect(8750, 6563, 2500, 1249) << 2500;
    QTest::newRow("at the source's corner") << QRectF(0, 0, 256, 128) << QSize(4096, 3072) << QSize(20000, 15000)
                                            << s << QRect(0, 0, 1250, 625) << QRect(0, 0, 1875, 937) << 1875;
    // 8000 x 6000 shown as 1000 x 750 at 2 device pixels per image pixel: decode at 2 x 2 / 8 = 0.5.
    QTest::newRow("half resolution") << QRectF(400, 300, 200, 150) << QSize(1000, 750) << QSize(8000, 6000) << 2.0
                                     << QRect(3200, 2400, 1600, 1200) << QRect(2400, 1800, 3200, 2400) << 1600;
    // The visible part is wider than one decode can hold: no growth across, the target is capped.
    QTest::newRow("wider than the limit") << QRectF(0, 0, 500, 100) << QSize(1000, 750) << QSize(10000, 7500) << 20.0
                                          << QRect(0, 0, 5000, 1000) << QRect(0, 0, 5000, 1500) << 4096;
}

void TestImagePreviewLabelDetail::planDetailExamples()
{
    QFETCH(QRectF, visibleArea);
    QFETCH(QSize, imageSize);
    QFETCH(QSize, sourceSize);
    QFETCH(double, d);
    QFETCH(QRect, visible);
    QFETCH(QRect, region);
    QFETCH(int, target);
    const canvas_detail::DetailPlan plan = canvas_detail::planDetail(visibleArea, imageSize, sourceSize, d);
    QCOMPARE(plan.visible, visible);
    QCOMPARE(plan.region, region);
    QCOMPARE(plan.target, target);
}

void TestImagePreviewLabelDetail::planDetailBounds_data()
{
    QTest::addColumn<QRectF>("visibleArea");
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<double>("d");

    QTest::newRow("deep zoom") << QRectF(500, 400, 10, 8) << QSize(8000, 6000) << 80.0;
    QTest::newRow("moderate zoom") << QRectF(100, 100, 400, 300) << QSize(8000, 6000) << 1.3;
    QTest::newRow("huge source, slight zoom") << QRectF(0, 0, 727, 545) << QSize(40000, 30000) << 1.1;
    QTest::newRow("fractional area") << QRectF(10.3, 20.7, 33.1, 17.9) << QSize(8000, 6000) << 12.0;
}

void TestImagePreviewLabelDetail::planDetailBounds()
{
    QFETCH(QRectF, visibleArea);
    QFETCH(QSize, sourceSize);
    QFETCH(double, d);
    const QSize imageSize(1000, 750);
    const canvas_detail::DetailPlan plan = canvas_detail::planDetail(visibleArea, imageSize, sourceSize, d);
    const double sx = double(sourceSize.width()) / imageSize.width();
    QVERIFY(plan.decodeScale > 0 && plan.decodeScale <= 1);
    QVERIFY(qAbs(plan.decodeScale - std::min(1.0, 2 * d / sx)) < 1e-12);
    QVERIFY(QRect(QPoint(0, 0), sourceSize).contains(plan.region));
    QVERIFY(plan.region.contains(plan.visible));
    // Grown by at most half the visible size on each side.
    QVERIFY(plan.region.width() <= 2 * plan.visible.width() + 1);
    QVERIFY(plan.region.height() <= 2 * plan.visible.height() + 1);
    QVERIFY(plan.target >= 1 && plan.target <= 4096);
    QCOMPARE(plan.target, std::clamp(int(std::ceil(plan.decodeScale * std::max(plan.region.width(), plan.region.height()))), 1, 4096));
}

void TestImagePreviewLabelDetail::detailServes_data()
{
    QTest::addColumn<QSize>("detailSize");
    QTest::addColumn<QRect>("detailRect");
    QTest::addColumn<QRect>("visible");
    QTest::addColumn<double>("k");
    QTest::addColumn<bool>("serves");

    QTest::newRow("covers at full resolution") << QSize(1600, 1200) << QRect(0, 0, 1600, 1200) << QRect(100, 100, 800, 600) << 1.0 << true;
    QTest::newRow("does not cover") << QSize(1600, 1200) << QRect(0, 0, 1600, 1200) << QRect(900, 100, 800, 600) << 1.0 << false;
    QTest::newRow("too coarse") << QSize(800, 600) << QRect(0, 0, 1600, 1200) << QRect(100, 100, 800, 600) << 1.0 << false;
    QTest::newRow("within the tolerance") << QSize(1597, 1197) << QRect(0, 0, 1600, 1200) << QRect(100, 100, 800, 600) << 1.0 << true;
    QTest::newRow("coarse detail for a coarse view") << QSize(800, 600) << QRect(0, 0, 1600, 1200) << QRect(100, 100, 800, 600) << 0.5 << true;
    QTest::newRow("no detail") << QSize() << QRect(0, 0, 1600, 1200) << QRect(100, 100, 800, 600) << 0.5 << false;
}

void TestImagePreviewLabelDetail::detailServes()
{
    QFETCH(QSize, detailSize);
    QFETCH(QRect, detailRect);
    QFETCH(QRect, visible);
    QFETCH(double, k);
    QFETCH(bool, serves);
    const QImage detail = detailSize.isEmpty() ? QImage() : QImage(detailSize, QImage::Format_RGB32);
    QCOMPARE(canvas_detail::detailServes(detail, detailRect, visible, k), serves);
}

// Downscale ---------------------------------------------------------------------------------------------------

void TestImagePreviewLabelDetail::downscaleInTheBackground()
{
    CanvasFixture canvas(QSize(400, 300), solid(1600, 1200, Qt::darkCyan));
    ImagePreviewLabel &label = canvas.label;
    QVERIFY(label.downscaledImage().isNull());
    label.grab(); // fit: 0.25 device pixels per image pixel
    QCOMPARE(label.downscaleTarget(), QSize(400, 300));
    QVERIFY(label.isDownscaleScheduled());
    QTRY_COMPARE_WITH_TIMEOUT(label.downscaledImage().size(), QSize(400, 300), 10000);
    QCOMPARE(label.downscaledImage().pixelColor(200, 150), QColor(Qt::darkCyan));
    // The next paint draws it and asks for nothing more.
    label.grab();
    QVERIFY(!label.isDownscaleScheduled());

    // A new image invalidates it.
    label.replaceImagePreservingView(solid(1600, 1200, Qt::red));
    QVERIFY(label.downscaledImage().isNull());
    QCOMPARE(label.downscaleTarget(), QSize(-1, -1));
}

void TestImagePreviewLabelDetail::downscaleDebounce()
{
    CanvasFixture canvas(QSize(400, 300), solid(1600, 1200, Qt::darkCyan));
    ImagePreviewLabel &label = canvas.label;
    // Zoom steps faster than 50 ms keep restarting the timer: no job starts.
    double scale = 0.25;
    for (int i = 0; i < 6; ++i) {
        scale *= 1.1;
        label.setCustomScale(scale, QPointF(199, 149));
        label.grab();
        QVERIFY(label.isDownscaleScheduled());
        QVERIFY(!label.isDownscaleRunning());
        QVERIFY(label.downscaledImage().isNull());
    }
    const QSize target = label.downscaleTarget();
    QCOMPARE(target, canvas_detail::downscaleTargetSize(QSize(1600, 1200), scale));
    QTRY_COMPARE_WITH_TIMEOUT(label.downscaledImage().size(), target, 10000);
}

void TestImagePreviewLabelDetail::downscaleSkipped_data()
{
    QTest::addColumn<QString>("reason");
    QTest::newRow("animated") << "animated";
    QTest::newRow("motion frame") << "motion";
    QTest::newRow("over the budget") << "budget";
    QTest::newRow("not reduced enough") << "threshold";
}

void TestImagePreviewLabelDetail::downscaleSkipped()
{
    QFETCH(QString, reason);
    CanvasFixture canvas(QSize(400, 300), solid(1600, 1200, Qt::darkCyan));
    ImagePreviewLabel &label = canvas.label;
    if (reason == QLatin1String("animated"))
        label.setAnimationMenuState(true, false);
    else if (reason == QLatin1String("motion"))
        label.setMotionFrame(solid(40, 30, Qt::blue));
    else if (reason == QLatin1String("budget"))
        label.setCustomScale(0.9, QPointF(199, 149)); // 1440 x 1080 > four screens of 400 x 300
    else
        label.setCustomScale(0.96, QPointF(199, 149));
    label.grab();
    QCOMPARE(label.downscaleTarget(), QSize(-1, -1));
    QVERIFY(!label.isDownscaleScheduled());
}

void TestImagePreviewLabelDetail::downscaleOfAnOlderImageIsDropped()
{
    CanvasFixture canvas(QSize(400, 300), solid(1600, 1200, Qt::darkCyan));
    ImagePreviewLabel &label = canvas.label;
    label.grab();
    label.requestDownscale(); // start at once rather than after 50 ms
    QVERIFY(label.isDownscaleRunning());
    label.setImage(solid(1600, 1200, Qt::red)); // before the job has come back
    QTRY_VERIFY_WITH_TIMEOUT(!label.isDownscaleRunning(), 10000);
    QVERIFY(label.downscaledImage().isNull());

    // A running job makes a new request wait for it.
    label.grab();
    label.requestDownscale();
    QVERIFY(label.isDownscaleRunning());
    label.requestDownscale();
    QVERIFY(label.isDownscaleScheduled());
    QTRY_COMPARE_WITH_TIMEOUT(label.downscaledImage().pixelColor(10, 10), QColor(Qt::red), 10000);
}

void TestImagePreviewLabelDetail::bitmapSourceChoice()
{
    CanvasFixture canvas(QSize(400, 300), solid(1600, 1200, Qt::red));
    ImagePreviewLabel &label = canvas.label;
    label.setScalingSource(solid(400, 300, Qt::green));
    // Fit: 0.25 device pixels per image pixel, exactly what the scaling source holds.
    QCOMPARE(label.grab().toImage().pixelColor(200, 150), QColor(Qt::green));
    // At 0.5 the scaling source is too coarse: the image itself.
    label.setCustomScale(0.5, QPointF(199, 149));
    QCOMPARE(label.grab().toImage().pixelColor(200, 150), QColor(Qt::red));
}

// Detail ------------------------------------------------------------------------------------------------------

void TestImagePreviewLabelDetail::noDetailUntilZoomedIn()
{
    DetailCanvas canvas;
    canvas.label.grab(); // fit: 0.4 device pixels per image pixel
    QVERIFY(canvas.label.detailWanted().isNull());
    QVERIFY(!canvas.label.isDetailScheduled());
    canvas.zoom(1.0); // exactly 1: not above 1.05
    QVERIFY(canvas.label.detailWanted().isNull());
    canvas.zoom(1.06);
    QVERIFY(!canvas.label.detailWanted().isNull());
    QVERIFY(canvas.label.isDetailScheduled());
}

void TestImagePreviewLabelDetail::detailDecodedAndPainted()
{
    DetailCanvas canvas;
    canvas.zoom(4.0); // 4 device pixels per image pixel; the source has 8: decode at 1
    // Nothing sharp yet: the visible part alone comes first, then the region around it.
    const QRect visible = canvas.label.detailWanted();
    QVERIFY(visible.isValid());
    QCOMPARE(canvas.label.detailWantedTarget(), std::max(visible.width(), visible.height()));
    QVERIFY(canvas.waitForDetail());
    QCOMPARE(canvas.fake.count(), 2);
    QCOMPARE(canvas.fake.at(0).region, visible);
    const FakeDecoder::Call call = canvas.fake.last();
    QCOMPARE(call.path, QStringLiteral("/photos/huge.png"));
    QCOMPARE(call.region, canvas.label.detailWanted());
    QCOMPARE(call.target, canvas.label.detailWantedTarget());
    QCOMPARE(call.target, std::max(call.region.width(), call.region.height()));
    QVERIFY(!call.hadCache);
    QVERIFY(call.region.contains(visible) && call.region != visible);
    QCOMPARE(canvas.label.detailRect(), call.region);

    const QImage grab = canvas.label.grab().toImage();
    QCOMPARE(grab.pixelColor(200, 150), QColor(Qt::magenta));
    QCOMPARE(canvas.fake.count(), 2); // served by what is there
}

void TestImagePreviewLabelDetail::detailDebounce()
{
    // The first change of the view after a pause (a key to 1:1) is decoded at once; the changes of a gesture
    // that follow it close together wait until the view has been still for the debounce, then decode once.
    DetailCanvas canvas;
    double scale = 2.0;
    canvas.zoom(scale);
    QVERIFY(canvas.label.isDetailScheduled());
    QCOMPARE(canvas.label.detailDelay(), 0);
    // A busy machine can stretch a step of the gesture past the debounce; such a pause may decode once more.
    int pauses = 0;
    QElapsedTimer sinceZoom;
    for (int i = 0; i < 6; ++i) {
        scale *= 1.15;
        canvas.zoom(scale);
        sinceZoom.start();
        QVERIFY(canvas.label.isDetailScheduled());
        QCOMPARE(canvas.label.detailDelay(), 120);
        QTest::qWait(10);
        if (sinceZoom.elapsed() >= 110)
            ++pauses;
        QVERIFY2(canvas.fake.count() <= 1 + pauses, qPrintable(QString::number(canvas.fake.count())));
    }
    const QRect last = canvas.label.detailWanted();
    QVERIFY(canvas.waitForDetail());
    QVERIFY(canvas.label.detailRect().contains(last));
    QVERIFY(canvas.fake.count() <= 3 + pauses);
}

void TestImagePreviewLabelDetail::detailReusedWhileItCovers()
{
    DetailCanvas canvas;
    canvas.zoom(2.0); // decoded at half the source's resolution
    QVERIFY(canvas.waitForDetail());
    const QRect rect = canvas.label.detailRect();
    QCOMPARE(canvas.label.detailImage().width() * 2, rect.width());
    // A small pan stays inside the decoded region (grown by half the view on each side).
    canvas.label.setPanOffset(canvas.label.panOffset() + QPointF(40, 30));
    canvas.label.grab();
    QCOMPARE(canvas.label.detailWanted(), rect);
    QVERIFY(!canvas.label.isDetailScheduled());
    QTest::qWait(250);
    QCOMPARE(canvas.fake.count(), 2); // the visible part first, then the region around it
    // Zooming in needs a sharper decode, although the region still covers the view.
    canvas.zoom(4.0);
    QVERIFY(canvas.label.detailWanted() != rect);
    QVERIFY(canvas.waitForDetail());
    QCOMPARE(canvas.fake.count(), 3);
    QCOMPARE(canvas.label.detailImage().width(), canvas.label.detailRect().width());
}

void TestImagePreviewLabelDetail::staleJobRefusedAndRetried()
{
    DetailCanvas canvas;
    canvas.fake.hold();
    canvas.zoom(4.0);
    QTRY_COMPARE_WITH_TIMEOUT(canvas.fake.count(), 1, 10000);
    QVERIFY(canvas.label.isDetailRunning());
    const QRect first = canvas.fake.last().region;

    // The view moves on while the job runs: its result will be refused.
    canvas.label.setPanOffset(canvas.label.constrainedPanOffset(canvas.label.panOffset() + QPointF(-1000, -700)));
    canvas.label.grab();
    const QRect second = canvas.label.detailWanted();
    QVERIFY(second != first);
    QTest::qWait(200); // the debounce fires, but the running job holds the next one back
    QCOMPARE(canvas.fake.count(), 1);

    canvas.fake.open();
    QVERIFY(canvas.waitForDetail());
    // The refused job left nothing sharp: the new visible part alone, then the region around it.
    QCOMPARE(canvas.fake.count(), 3);
    QCOMPARE(canvas.fake.at(1).region, second);
    QVERIFY(canvas.label.detailRect().contains(second));
}

void TestImagePreviewLabelDetail::viewReturningToARunningJobStillGetsItsDetail()
{
    DetailCanvas canvas;
    canvas.fake.hold();
    canvas.zoom(4.0);
    QTRY_COMPARE_WITH_TIMEOUT(canvas.fake.count(), 1, 10000);
    const QRect first = canvas.fake.last().region;
    const QPointF pan = canvas.label.panOffset();

    canvas.label.setPanOffset(canvas.label.constrainedPanOffset(pan + QPointF(-1000, -700)));
    canvas.label.grab(); // wants another region: the job's token is set
    canvas.label.setPanOffset(pan);
    canvas.label.grab(); // back to the region the job decodes
    QCOMPARE(canvas.label.detailWanted(), first);

    canvas.fake.open();
    QVERIFY(canvas.waitForDetail());
    QVERIFY(canvas.label.detailRect().contains(first));
    QCOMPARE(canvas.fake.at(1).region, first);
}

void TestImagePreviewLabelDetail::failedDecodeIsNotRetried()
{
    DetailCanvas canvas;
    canvas.fake.fail = true;
    canvas.zoom(4.0);
    QTRY_COMPARE_WITH_TIMEOUT(canvas.fake.count(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!canvas.label.isDetailRunning(), 10000);
    canvas.label.grab();
    QTest::qWait(300);
    QCOMPARE(canvas.fake.count(), 1);
    QVERIFY(canvas.label.detailImage().isNull());
}

void TestImagePreviewLabelDetail::newImageDropsTheSource()
{
    DetailCanvas canvas;
    canvas.fake.hold();
    canvas.zoom(4.0);
    QTRY_COMPARE_WITH_TIMEOUT(canvas.fake.count(), 1, 10000);
    canvas.label.setImage(solid(1000, 750, Qt::gray));
    QVERIFY(canvas.label.detailWanted().isNull());
    canvas.fake.open();
    QTRY_VERIFY_WITH_TIMEOUT(!canvas.label.isDetailRunning(), 10000);
    canvas.label.setCustomScale(4.0, QPointF(199, 149));
    canvas.label.grab();
    QTest::qWait(300);
    QVERIFY(canvas.label.detailImage().isNull());
    QCOMPARE(canvas.fake.count(), 1); // no source any more: nothing retried or requested
}

void TestImagePreviewLabelDetail::newSourceWithTheSameRegionIsDecoded()
{
    DetailCanvas canvas;
    canvas.zoom(4.0);
    QVERIFY(canvas.waitForDetail());
    canvas.label.setHighResolutionSource(QStringLiteral("/photos/huge-v2.png"), QSize(8000, 6000), nullptr);
    QVERIFY(canvas.label.detailImage().isNull());
    canvas.label.grab();
    QVERIFY(canvas.waitForDetail());
    QCOMPARE(canvas.fake.count(), 4); // each source: the visible part, then the region around it
    QCOMPARE(canvas.fake.last().path, QStringLiteral("/photos/huge-v2.png"));
}

void TestImagePreviewLabelDetail::canvasDestroyedDuringAJob()
{
    FakeDecoder fake;
    fake.hold();
    {
        ImagePreviewLabel label;
        label.setMinimumSize(0, 0);
        label.resize(400, 300);
        label.setImage(solid(1000, 750, Qt::gray));
        label.setRegionDecoder(fake.decoder());
        label.setHighResolutionSource(QStringLiteral("/photos/huge.png"), QSize(8000, 6000), nullptr);
        label.setCustomScale(4.0, QPointF(199, 149));
        label.grab();
        QTRY_COMPARE_WITH_TIMEOUT(fake.count(), 1, 10000);
    }
    fake.open();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(fake.count(), 1);
}

void TestImagePreviewLabelDetail::motionFrameHasNoDetail()
{
    DetailCanvas canvas;
    canvas.label.setMotionFrame(solid(100, 75, Qt::blue));
    canvas.zoom(4.0);
    QVERIFY(canvas.label.detailWanted().isNull());
    QVERIFY(!canvas.label.isDetailScheduled());
}

void TestImagePreviewLabelDetail::defaultDecoderCutsTheFilesPixels()
{
    // A real PNG on disk: the default decoder must return exactly the pixels of the asked region.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage source(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    const QString path = dir.filePath(QStringLiteral("detail.png"));
    QVERIFY(source.save(path));

    const QRect region(100, 60, 200, 120);
    const LoadedImage cut = ImagePreviewLabel::defaultRegionDecoder()(path, nullptr, region, 4096, makeCancelFlag());
    QVERIFY2(cut.error.isEmpty(), qPrintable(cut.error));
    QCOMPARE(cut.image.size(), region.size());
    const QImage expected = source.copy(region).convertToFormat(QImage::Format_ARGB32);
    const QImage actual = cut.image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            QCOMPARE(QColor(actual.pixel(x, y)).rgb(), QColor(expected.pixel(x, y)).rgb());

    // A set token gives nothing.
    const CancelFlag cancelled = makeCancelFlag();
    cancel(cancelled);
    QVERIFY(ImagePreviewLabel::defaultRegionDecoder()(path, nullptr, region, 4096, cancelled).image.isNull());
}

namespace {

// A whole source whose every pixel tells where it lies, so that a misplaced cut shows.
QImage patternedSource(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x % 251, y % 241, (x / 251 * 16 + y / 241 * 64) % 256);
    }
    return image;
}

} // namespace

void TestImagePreviewLabelDetail::wholeSourceServesDetailAtOnce()
{
    // A 400 x 300 canvas showing a 500 x 375 reduction of a 2000 x 1500 photo that was decoded whole.
    FakeDecoder fake;
    ImagePreviewLabel label;
    label.setMinimumSize(0, 0);
    label.resize(400, 300);
    label.setImage(solid(500, 375, Qt::gray));
    label.setActualSizeScale(2000);
    label.setRegionDecoder(fake.decoder());
    label.setHighResolutionSource(QStringLiteral("/photos/whole.jpg"), QSize(2000, 1500), nullptr);
    const QImage whole = patternedSource(QSize(2000, 1500));
    label.setWholeSource(whole);
    QCOMPARE(label.wholeSource().size(), whole.size());

    label.actualSize();
    const QImage grab = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(saveScreen(grab, QStringLiteral("canvas-whole-source-actual-size")));
    // Sharp at once: no region asked for, nothing scheduled or running.
    QVERIFY(!label.isDetailScheduled());
    QVERIFY(!label.isDetailRunning());
    QVERIFY(label.detailWanted().isNull());
    QCOMPARE(fake.count(), 0);
    // At 1:1 the canvas shows the middle of the photo pixel for pixel.
    const QPoint origin((2000 - grab.width()) / 2, (1500 - grab.height()) / 2);
    QCOMPARE(grab.size(), QSize(400, 300));
    for (int y = 0; y < grab.height(); y += 7)
        for (int x = 0; x < grab.width(); x += 5)
            QCOMPARE(grab.pixel(x, y), whole.pixel(origin + QPoint(x, y)));

    // Panned and zoomed further in: still no decode.
    label.setCustomScale(label.customScale() * 3, QPointF(50, 40));
    label.grab();
    QCOMPARE(fake.count(), 0);
    QVERIFY(!label.isDetailScheduled());
}

void TestImagePreviewLabelDetail::wholeSourceRefused_data()
{
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<QSize>("size");
    QTest::newRow("no high-resolution source") << false << QSize(8000, 6000);
    QTest::newRow("another size") << true << QSize(6000, 8000);
    QTest::newRow("null image") << true << QSize();
}

void TestImagePreviewLabelDetail::wholeSourceRefused()
{
    QFETCH(bool, withSource);
    QFETCH(QSize, size);
    ImagePreviewLabel label;
    label.resize(400, 300);
    label.setImage(solid(1000, 750, Qt::gray));
    if (withSource)
        label.setHighResolutionSource(QStringLiteral("/photos/huge.jpg"), QSize(8000, 6000), nullptr);
    label.setWholeSource(size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32));
    QVERIFY(label.wholeSource().isNull());
}

void TestImagePreviewLabelDetail::wholeSourceArrivingDuringARegionDecode()
{
    // A region decode that is still running when the whole photo arrives: the whole photo serves, the region's
    // result is dropped and not asked for again.
    FakeDecoder fake;
    ImagePreviewLabel label;
    label.setMinimumSize(0, 0);
    label.resize(400, 300);
    label.setImage(solid(500, 375, Qt::gray));
    label.setActualSizeScale(2000);
    label.setRegionDecoder(fake.decoder());
    label.setHighResolutionSource(QStringLiteral("/photos/whole.jpg"), QSize(2000, 1500), nullptr);
    fake.hold();
    label.actualSize();
    label.grab();
    QTRY_COMPARE_WITH_TIMEOUT(fake.count(), 1, 10000);
    const QImage whole = patternedSource(QSize(2000, 1500));
    label.setWholeSource(whole);
    fake.open();
    QTRY_VERIFY_WITH_TIMEOUT(!label.isDetailRunning(), 10000);
    QTest::qWait(250); // longer than the retry delay of a dropped job
    QVERIFY(label.detailImage().isNull());
    QVERIFY(!label.isDetailScheduled());
    QCOMPARE(fake.count(), 1);
    const QImage grab = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(grab.pixel(200, 150), whole.pixel(1000, 750));
}

void TestImagePreviewLabelDetail::wholeSourceDroppedWithThePhoto()
{
    ImagePreviewLabel label;
    label.resize(400, 300);
    const auto showWhole = [&] {
        label.setImage(solid(500, 375, Qt::gray));
        label.setHighResolutionSource(QStringLiteral("/photos/whole.jpg"), QSize(2000, 1500), nullptr);
        label.setWholeSource(QImage(2000, 1500, QImage::Format_RGB32));
        QVERIFY(!label.wholeSource().isNull());
    };
    showWhole();
    label.setImage(solid(500, 375, Qt::gray)); // the next photo from the cache
    QVERIFY(label.wholeSource().isNull());
    showWhole();
    label.holdImageUntilNextSet(); // a step to a photo still decoding
    QVERIFY(label.wholeSource().isNull());
    showWhole();
    label.setHighResolutionSource(QStringLiteral("/photos/other.jpg"), QSize(2000, 1500), nullptr);
    QVERIFY(label.wholeSource().isNull());
}

void TestImagePreviewLabelDetail::actualSizeDetailPreparedWhileFitted()
{
    // Decoded while the photo is fitted, the centre at 1:1 is there when the key is pressed: the key's first
    // paint is sharp without a decode of its own (its surroundings follow).
    DetailCanvas canvas;
    canvas.label.setActualSizeScale(8000);
    canvas.label.prepareActualSizeDetail();
    QTRY_VERIFY_WITH_TIMEOUT(!canvas.label.detailImage().isNull() && !canvas.label.isDetailRunning(), 10000);
    QCOMPARE(canvas.fake.count(), 1);
    const QRect prepared = canvas.fake.at(0).region;
    QCOMPARE(prepared.size(), QSize(400, 300)); // the canvas's size in source pixels, at 1:1
    QCOMPARE(prepared.center(), QPoint(3999, 2999));
    canvas.label.prepareActualSizeDetail(); // a detail is there: nothing more
    QCOMPARE(canvas.fake.count(), 1);

    canvas.fake.hold();
    canvas.label.actualSize();
    const QImage grab = canvas.label.grab().toImage();
    QCOMPARE(grab.pixelColor(200, 150), QColor(Qt::magenta));
    QVERIFY(canvas.label.detailWanted().contains(prepared) && canvas.label.detailWanted() != prepared);
    canvas.fake.open();
    QVERIFY(canvas.waitForDetail());
}

QTEST_MAIN(TestImagePreviewLabelDetail)
#include "tst_imagepreviewlabeldetail.moc"
