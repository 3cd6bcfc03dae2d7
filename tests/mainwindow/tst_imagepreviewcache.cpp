/*
 * Checks how decoded pictures are stored in and found again in a least-recently-used cache that
 * counts its cost in KiB. The tests make a fresh cache, fill it through storeImagePreview() with
 * records whose cost is known in advance, and then read it back through lookupImagePreview() or
 * look at its keys and total cost. A lookup is no plain read: it reorders entries and removes
 * stale ones, so the order of calls within a test matters. Most sizes derive from maxCostKiB, so
 * that a cache is filled exactly and a single KiB more decides the outcome.
 */
#include "mainwindow/imagepreviewcache.h"

#include "media/filetimes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Cache = QCache<QString, ImagePreviewCache::Entry>;

// A record whose image costs exactly `kib` KiB (4 bytes a pixel, 256 pixels a KiB).
LoadedImage recordOf(int kib)
{
    // The height alone sets the cost: recordOf(4) is 256 x 4 = 1,024 pixels, or 4,096 bytes, which
    // is 4 KiB.
    LoadedImage record;
    record.image = QImage(256, kib, QImage::Format_ARGB32);
    // QImage leaves the pixels of a new image uninitialised, so they are given a defined value
    // here.
    record.image.fill(Qt::gray);
    record.sourceSize = record.image.size();
    return record;
}

} // namespace

// Lets a LoadedImage travel through QVariant, which the test table's column and QFETCH need. The
// macro specialises a Qt template and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(LoadedImage)

class TestImagePreviewCache : public QObject
{
    Q_OBJECT

private slots:
    // The flagged rows start from a 4 KiB record, which other tests store without trouble, so a
    // refusal there can come only from the one field that was changed.
    void refusedRecords_data()
    {
        QTest::addColumn<LoadedImage>("record");
        LoadedImage empty;
        LoadedImage partial = recordOf(4);
        partial.partial = true;
        LoadedImage animated = recordOf(4);
        animated.animated = true;
        LoadedImage svg = recordOf(4);
        svg.svgData = "<svg/>";
        QTest::newRow("null image") << empty;
        QTest::newRow("partial") << partial;
        QTest::newRow("animated") << animated;
        QTest::newRow("svg") << svg;
        // One KiB over the limit is the smallest cost that cannot fit even into an empty cache.
        QTest::newRow("larger than the whole cache") << recordOf(ImagePreviewCache::maxCostKiB + 1);
    }

    // Each record is offered both as a shown and as a prefetched picture, since the refusal must
    // not depend on the kind of insert. The cache is empty, so lack of free room is no reason
    // either.
    void refusedRecords()
    {
        QFETCH(LoadedImage, record);
        Cache cache(ImagePreviewCache::maxCostKiB);
        QVERIFY(!storeImagePreview(cache, "/a.png", "v1", record, false));
        QVERIFY(!storeImagePreview(cache, "/a.png", "v1", record, true));
        QCOMPARE(cache.size(), 0);
    }

    void storedWithoutPreviewAndPixelCache()
    {
        Cache cache(ImagePreviewCache::maxCostKiB);
        LoadedImage record = recordOf(10);
        // The 8 x 8 preview takes 256 bytes. Were it kept and counted, the cost would round up
        // from 10 to 11 KiB, so the exact cost below also shows that it was dropped.
        record.scalingSource = QImage(8, 8, QImage::Format_ARGB32);
        QVERIFY(storeImagePreview(cache, "/a.png", "v1", record, false));
        QCOMPARE(cache.totalCost(), 10);
        const LoadedImage found = lookupImagePreview(cache, "/a.png", "v1");
        QCOMPARE(found.image.size(), record.image.size());
        QVERIFY(found.scalingSource.isNull());
        QVERIFY(!found.pixelCache);
    }

    // The version a picture was decoded from (its stamp and bytes) comes back with it, whichever way it was
    // stored, and its bytes count in the cache's cost.
    void storedVersionComesBack()
    {
        Cache cache(ImagePreviewCache::maxCostKiB);
        document_version::Version shown;
        shown.stamp.inode = 7;
        shown.stamp.size = 3000;
        shown.stamp.modifiedNs = 42;
        shown.stamp.changedNs = 43;
        // 3,000 bytes are a little under 3 KiB and are charged as 3, which with the 4 KiB image
        // makes the 7 expected below.
        shown.content = QByteArray(3000, 'x');
        QVERIFY(storeImagePreview(cache, "/a.png", "v1", recordOf(4), false, shown));
        QCOMPARE(cache.totalCost(), 4 + 3);
        // The cache is nearly empty here, so the ahead insert evicts nothing and "/a.png" is still
        // there for the loop.
        QVERIFY(storeImagePreview(cache, "/b.png", "v1", recordOf(4), ImagePreviewCache::Insert::PrefetchedAhead,
                                  QStringLiteral("/a.png"), shown));
        for (const char *path : {"/a.png", "/b.png"}) {
            document_version::Version found;
            QVERIFY(!lookupImagePreview(cache, path, "v1", &found).image.isNull());
            QVERIFY(found.stamp == shown.stamp);
            QCOMPARE(found.content, shown.content);
        }
        // The output starts with known values to show that a miss leaves the caller's version as
        // it was instead of clearing it.
        document_version::Version missed = shown;
        QVERIFY(lookupImagePreview(cache, "/c.png", "v1", &missed).image.isNull());
        QVERIFY(missed.stamp == shown.stamp);
    }

    void staleVersionLeavesTheCache()
    {
        Cache cache(ImagePreviewCache::maxCostKiB);
        QVERIFY(storeImagePreview(cache, "/a.png", "v1", recordOf(4), false));
        QVERIFY(lookupImagePreview(cache, "/b.png", "v1").image.isNull());
        // Asking for the same path with another version is a miss that also removes the entry: a
        // picture decoded from an older version would only take up room. The miss on "/b.png"
        // before it concerns a path that was never stored.
        QVERIFY(lookupImagePreview(cache, "/a.png", "v2").image.isNull());
        QVERIFY(!cache.contains("/a.png"));
    }

    // Two 4,096 x 3,072 images fill the cache exactly; fetching ahead never evicts what was shown.
    void prefetchedRecordsTakeOnlyFreeRoom()
    {
        Cache cache(ImagePreviewCache::maxCostKiB);
        // The two halves add up to the limit only while maxCostKiB is even; the cost check below
        // fails if that stops being true.
        const int half = ImagePreviewCache::maxCostKiB / 2;
        QVERIFY(storeImagePreview(cache, "/a.png", "v", recordOf(half), false));
        QVERIFY(storeImagePreview(cache, "/b.png", "v", recordOf(half), false));
        QCOMPARE(cache.totalCost(), ImagePreviewCache::maxCostKiB);

        // No KiB is free, so even the smallest prefetched record is turned away instead of
        // evicting something.
        QVERIFY(!storeImagePreview(cache, "/c.png", "v", recordOf(1), true));
        // A prefetched record of a cached path replaces it like any insert.
        QVERIFY(storeImagePreview(cache, "/b.png", "v2", recordOf(half), true));
        QVERIFY(!lookupImagePreview(cache, "/b.png", "v2").image.isNull());
        // A shown record evicts the least recently used entry.
        QVERIFY(storeImagePreview(cache, "/c.png", "v", recordOf(1), false));
        // One KiB was needed, but entries leave whole, so all of "/a.png" goes. "/b.png" was
        // replaced and looked up since and is the more recent of the two.
        QVERIFY(!cache.contains("/a.png"));
        QVERIFY(cache.contains("/b.png"));
    }

    // A hit moves the entry to the front: the next eviction takes the other one.
    void lookupMovesTheHitToTheFront()
    {
        Cache cache(ImagePreviewCache::maxCostKiB);
        const int half = ImagePreviewCache::maxCostKiB / 2;
        QVERIFY(storeImagePreview(cache, "/a.png", "v", recordOf(half), false));
        QVERIFY(storeImagePreview(cache, "/b.png", "v", recordOf(half), false));
        // Without this hit "/a.png" would be the older entry and the insert below would evict it.
        QVERIFY(!lookupImagePreview(cache, "/a.png", "v").image.isNull());
        QVERIFY(storeImagePreview(cache, "/c.png", "v", recordOf(1), false));
        QVERIFY(cache.contains("/a.png"));
        QVERIFY(!cache.contains("/b.png"));
    }

    // A live photo's entry lasts only while its paired video keeps the size and time it was stored with.
    void pairedVideoChangeDropsTheEntry_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("unchanged") << "";
        QTest::newRow("video grew") << "grow";
        QTest::newRow("video touched") << "touch";
        QTest::newRow("video removed") << "remove";
    }

    void pairedVideoChangeDropsTheEntry()
    {
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString video = dir.filePath("IMG_0001.MOV");
        QFile file(video);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'v'));
        file.close();

        LoadedImage record = recordOf(4);
        record.motion.pairedVideoPath = video;
        record.motion.videoSize = 100;
        // Read only after the file is closed, so that it is the final time on disk; a later write
        // would make the unchanged row look changed.
        record.motion.pairedVideoModifiedMs = fileModifiedMs(QFileInfo(video));
        Cache cache(ImagePreviewCache::maxCostKiB);
        QVERIFY(storeImagePreview(cache, "/IMG_0001.JPG", "v", record, false));

        if (change == "grow") {
            // Four more bytes make the size 104 against the stored 100, so this row does not
            // depend on how finely the file system keeps times.
            QVERIFY(file.open(QIODevice::Append));
            file.write("more");
            file.close();
        } else if (change == "touch") {
            // ReadWrite keeps the contents, where WriteOnly alone would truncate them. The size
            // stays 100 and the time is the only difference.
            QVERIFY(file.open(QIODevice::ReadWrite));
            // A minute ahead is far enough to differ from the stored time even where file times
            // are coarse.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
            file.close();
        } else if (change == "remove") {
            QVERIFY(QFile::remove(video));
        }
        const bool hit = !lookupImagePreview(cache, "/IMG_0001.JPG", "v").image.isNull();
        QCOMPARE(hit, change.isEmpty());
        // The picture's own version is "v" throughout, so only the video can cause a miss, and a
        // miss must also take the entry out.
        QCOMPARE(cache.contains("/IMG_0001.JPG"), change.isEmpty());
    }

    void costRoundsUpToWholeKiB_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("cost");
        QTest::newRow("exactly one KiB") << QSize(256, 1) << 1;
        QTest::newRow("one pixel") << QSize(1, 1) << 1;
        // 257 pixels are 1,028 bytes, four more than a KiB, and are charged as 2.
        QTest::newRow("one pixel over a KiB") << QSize(257, 1) << 2;
        QTest::newRow("4096 x 3072") << QSize(4096, 3072) << 49152;
    }

    void costRoundsUpToWholeKiB()
    {
        QFETCH(QSize, size);
        QFETCH(int, cost);
        LoadedImage record;
        record.image = QImage(size, QImage::Format_ARGB32);
        Cache cache(ImagePreviewCache::maxCostKiB);
        QVERIFY(storeImagePreview(cache, "/a.png", "v", record, false));
        QCOMPARE(cache.totalCost(), cost);
        // The public cost function and the cost the cache was charged must agree, or callers would
        // misjudge what fits.
        QCOMPARE(ImagePreviewCache::costKiB(record.image), qint64(cost));
    }

    // The canvas decodes zoomed-in detail of PNG and JPEG files from the file, so only their display-sized
    // preview is worth keeping; other formats keep the full decode.
    void previewReplacesTheImageOfPngAndJpeg_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("preview");
        QTest::addColumn<QSize>("kept");
        QTest::addColumn<bool>("downscaled");
        QTest::newRow("jpg") << "/a.jpg" << QSize(400, 300) << QSize(400, 300) << true;
        QTest::newRow("JPEG upper case") << "/a.JPEG" << QSize(400, 300) << QSize(400, 300) << true;
        QTest::newRow("png") << "/a.png" << QSize(400, 300) << QSize(400, 300) << true;
        // A preview as large as the source loses no detail, so the record must not be marked as
        // downscaled.
        QTest::newRow("png preview of source size") << "/a.png" << QSize(800, 600) << QSize(800, 600) << false;
        QTest::newRow("webp keeps its decode") << "/a.webp" << QSize(400, 300) << QSize(800, 600) << false;
        QTest::newRow("jpg without preview") << "/a.jpg" << QSize() << QSize(800, 600) << false;
    }

    // Calls recordToRemember() directly, without a cache, to see which image it picks. The source
    // is 800 x 600, so a kept size of 400 x 300 means the preview took its place.
    void previewReplacesTheImageOfPngAndJpeg()
    {
        QFETCH(QString, path);
        QFETCH(QSize, preview);
        QFETCH(QSize, kept);
        QFETCH(bool, downscaled);
        LoadedImage record;
        record.image = QImage(800, 600, QImage::Format_RGB32);
        record.sourceSize = QSize(800, 600);
        // A default QSize is invalid; that row leaves scalingSource null and the full image has to
        // be kept.
        if (preview.isValid())
            record.scalingSource = QImage(preview, QImage::Format_RGB32);
        const LoadedImage remembered = ImagePreviewCache::recordToRemember(path, record);
        QCOMPARE(remembered.image.size(), kept);
        QCOMPARE(remembered.downscaled, downscaled);
    }

    // The neighbour in the direction of travel may push out older entries so that the next step shows at
    // once, but never the shown image; the neighbour behind only takes free room.
    void prefetchedInsertsByDirection_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("newCost");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QStringList>("left");
        const int third = ImagePreviewCache::maxCostKiB / 3;
        const int kAhead = int(ImagePreviewCache::Insert::PrefetchedAhead);
        const int kBehind = int(ImagePreviewCache::Insert::Prefetched);
        QTest::newRow("ahead evicts the oldest, keeps the shown")
            << kAhead << third << true << QStringList{"/shown.jpg", "/seen2.jpg", "/next.jpg"};
        // Two thirds fit only if both seen entries go. The shown image is older than seen2, so
        // evicting purely by age would lose it first.
        QTest::newRow("ahead evicts all but the shown")
            << kAhead << 2 * third << true << QStringList{"/shown.jpg", "/next.jpg"};
        // With the shown third kept, 2 * third + 1 is one KiB over the limit. The refusal must
        // come before any eviction, so all three entries are still there.
        QTest::newRow("ahead that would evict the shown is refused")
            << kAhead << 2 * third + 1 << false << QStringList{"/seen1.jpg", "/shown.jpg", "/seen2.jpg"};
        QTest::newRow("behind needs free room")
            << kBehind << 1 << false << QStringList{"/seen1.jpg", "/shown.jpg", "/seen2.jpg"};
    }

    void prefetchedInsertsByDirection()
    {
        QFETCH(int, kind);
        QFETCH(int, newCost);
        QFETCH(bool, stored);
        QFETCH(QStringList, left);
        Cache cache(ImagePreviewCache::maxCostKiB);
        // maxCostKiB has to divide by three for the entries to fill the cache without a gap, which
        // the cost check below confirms.
        const int third = ImagePreviewCache::maxCostKiB / 3;
        // Least recently used first: seen1, then the shown image, then seen2 (looked at last).
        QVERIFY(storeImagePreview(cache, "/seen1.jpg", "v", recordOf(third), false));
        QVERIFY(storeImagePreview(cache, "/shown.jpg", "v", recordOf(third), false));
        QVERIFY(storeImagePreview(cache, "/seen2.jpg", "v", recordOf(third), false));
        QCOMPARE(cache.totalCost(), ImagePreviewCache::maxCostKiB);

        QCOMPARE(storeImagePreview(cache, "/next.jpg", "v", recordOf(newCost), ImagePreviewCache::Insert(kind),
                                   "/shown.jpg"),
                 stored);
        // QCache gives its keys in no particular order, so both lists are sorted before they are
        // compared.
        QStringList keys = cache.keys();
        keys.sort();
        left.sort();
        QCOMPARE(keys, left);
    }
};

// QImage works without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestImagePreviewCache)
#include "tst_imagepreviewcache.moc"
