#include "mainwindow/imagepreviewcache.h"

#include <QtTest>

namespace {

using Cache = QCache<QString, ImagePreviewCache::Entry>;

// A record whose image costs exactly `kib` KiB (4 bytes a pixel, 256 pixels a KiB).
LoadedImage recordOf(int kib)
{
    LoadedImage record;
    record.image = QImage(256, kib, QImage::Format_ARGB32);
    record.image.fill(Qt::gray);
    record.sourceSize = record.image.size();
    return record;
}

} // namespace

Q_DECLARE_METATYPE(LoadedImage)

class TestImagePreviewCache : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::newRow("larger than the whole cache") << recordOf(ImagePreviewCache::maxCostKiB + 1);
    }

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
        record.scalingSource = QImage(8, 8, QImage::Format_ARGB32);
        QVERIFY(storeImagePreview(cache, "/a.png", "v1", record, false));
        QCOMPARE(cache.totalCost(), 10);
        const LoadedImage found = lookupImagePreview(cache, "/a.png", "v1");
        QCOMPARE(found.image.size(), record.image.size());
        QVERIFY(found.scalingSource.isNull());
        QVERIFY(!found.pixelCache);
    }

    void staleVersionLeavesTheCache()
    {
        Cache cache(ImagePreviewCache::maxCostKiB);
        QVERIFY(storeImagePreview(cache, "/a.png", "v1", recordOf(4), false));
        QVERIFY(lookupImagePreview(cache, "/b.png", "v1").image.isNull());
        QVERIFY(lookupImagePreview(cache, "/a.png", "v2").image.isNull());
        QVERIFY(!cache.contains("/a.png"));
    }

    // Two 4,096 x 3,072 images fill the cache exactly; fetching ahead never evicts what was shown.
    void prefetchedRecordsTakeOnlyFreeRoom()
    {
        Cache cache(ImagePreviewCache::maxCostKiB);
        const int half = ImagePreviewCache::maxCostKiB / 2;
        QVERIFY(storeImagePreview(cache, "/a.png", "v", recordOf(half), false));
        QVERIFY(storeImagePreview(cache, "/b.png", "v", recordOf(half), false));
        QCOMPARE(cache.totalCost(), ImagePreviewCache::maxCostKiB);

        QVERIFY(!storeImagePreview(cache, "/c.png", "v", recordOf(1), true));
        // A prefetched record of a cached path replaces it like any insert.
        QVERIFY(storeImagePreview(cache, "/b.png", "v2", recordOf(half), true));
        QVERIFY(!lookupImagePreview(cache, "/b.png", "v2").image.isNull());
        // A shown record evicts the least recently used entry.
        QVERIFY(storeImagePreview(cache, "/c.png", "v", recordOf(1), false));
        QVERIFY(!cache.contains("/a.png"));
        QVERIFY(cache.contains("/b.png"));
    }
};

QTEST_GUILESS_MAIN(TestImagePreviewCache)
#include "tst_imagepreviewcache.moc"
