/*
 * Checks the bookkeeping of ThumbnailCache: which rows store() reports as evicted, and how byte
 * totals, tile counts and use numbers change. The tests pass only row numbers and byte sizes, so
 * no images are needed. When a store exceeds the byte or count budget, the least recently used
 * rows go first, except for rows inside the keep window passed with the call and the row just
 * stored. The window 0, -1 is empty and protects nothing.
 */
#include "viewer/thumbnailcache.h"

#include <QtTest>

#include <algorithm>

class TestThumbnailCache : public QObject
{
    Q_OBJECT
private slots:
    void storeAndReplace();
    void evictsOldestOutsideWindow_data();
    void evictsOldestOutsideWindow();
    void touchRenewsRowsInRange();
    void removeAndClear();
    void defaultBudgets();
};

namespace {

// Lets rows() be compared without relying on its order. The list is taken by value, so sorting
// leaves the caller's list as it was.
QList<int> sorted(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

void TestThumbnailCache::storeAndReplace()
{
    ThumbnailCache cache(1000, 10);
    QVERIFY(cache.store(3, 100, 0, -1).isEmpty());
    QVERIFY(cache.store(4, 200, 0, -1).isEmpty());
    QCOMPARE(cache.bytes(), qint64(300));
    QCOMPARE(cache.count(), 2);
    QCOMPARE(cache.entry(3).lastUse, qint64(1));
    QCOMPARE(cache.entry(4).lastUse, qint64(2));

    // Storing a row again replaces its bytes and makes it the newest.
    QVERIFY(cache.store(3, 50, 0, -1).isEmpty());
    // 300 - 100 + 50: the old size of row 3 comes off the total and the new one goes on.
    QCOMPARE(cache.bytes(), qint64(250));
    QCOMPARE(cache.count(), 2);
    QCOMPARE(cache.entry(3).bytes, qint64(50));
    QCOMPARE(cache.entry(3).lastUse, qint64(3));
}

void TestThumbnailCache::evictsOldestOutsideWindow_data()
{
    // Rows 0..5 are stored in order with 100 bytes each (row 3 with `bigBytes`), under budgets of
    // `byteBudget` bytes and `countBudget` tiles, while the window is [keepFirst, keepLast]; the last store
    // is row `last` with `lastBytes`.
    QTest::addColumn<qint64>("byteBudget");
    QTest::addColumn<int>("countBudget");
    QTest::addColumn<int>("keepFirst");
    QTest::addColumn<int>("keepLast");
    QTest::addColumn<int>("last");
    QTest::addColumn<qint64>("lastBytes");
    QTest::addColumn<QVector<int>>("evicted");
    QTest::addColumn<QList<int>>("left");

    using V = QVector<int>;
    using L = QList<int>;
    QTest::newRow("count budget, oldest first") << qint64(1 << 20) << 4 << 10 << 20 << 6 << qint64(100)
                                                << V{0, 1, 2} << L{3, 4, 5, 6};
    // Seven tiles make 700 bytes; dropping three leaves 400, the first total within 450.
    QTest::newRow("byte budget, oldest first") << qint64(450) << 100 << 10 << 20 << 6 << qint64(100)
                                               << V{0, 1, 2} << L{3, 4, 5, 6};
    QTest::newRow("window rows are kept") << qint64(1 << 20) << 4 << 0 << 1 << 6 << qint64(100)
                                          << V{2, 3, 4} << L{0, 1, 5, 6};
    QTest::newRow("everything in the window: budget exceeded") << qint64(1 << 20) << 4 << 0 << 6 << 6
                                                               << qint64(100) << V{} << L{0, 1, 2, 3, 4, 5, 6};
    // Row 6 lies outside the window 0 to 5 and still stays, so seven tiles remain under a count
    // budget of 1.
    QTest::newRow("the row just stored is never its own victim") << qint64(1 << 20) << 1 << 0 << 5 << 6
                                                                 << qint64(100) << V{} << L{0, 1, 2, 3, 4, 5, 6};
    // 600 + 350 = 950 bytes: after three evictions 650 is still too much, after the fourth 550
    // fits.
    QTest::newRow("one huge tile pushes out several") << qint64(600) << 100 << 5 << 5 << 6 << qint64(350)
                                                      << V{0, 1, 2, 3} << L{4, 5, 6};
}

void TestThumbnailCache::evictsOldestOutsideWindow()
{
    QFETCH(qint64, byteBudget);
    QFETCH(int, countBudget);
    QFETCH(int, keepFirst);
    QFETCH(int, keepLast);
    QFETCH(int, last);
    QFETCH(qint64, lastBytes);
    QFETCH(QVector<int>, evicted);
    QFETCH(QList<int>, left);

    // Budgets this large let the first six stores pass without an eviction.
    ThumbnailCache cache(1 << 30, 1000);
    for (int row = 0; row < 6; ++row)
        cache.store(row, 100, 0, -1);
    // With a count budget of 4 the six tiles are already over it, yet the expected victims all
    // come from the next store(). Lowering the budget must therefore not evict by itself.
    cache.setBudget(byteBudget, countBudget);
    QCOMPARE(cache.store(last, lastBytes, keepFirst, keepLast), evicted);
    QCOMPARE(sorted(cache.rows()), left);
    // Summing the entries again exposes a running total that missed an eviction.
    qint64 total = 0;
    for (int row : left)
        total += cache.entry(row).bytes;
    QCOMPARE(cache.bytes(), total);
}

void TestThumbnailCache::touchRenewsRowsInRange()
{
    ThumbnailCache cache(1 << 20, 4);
    for (int row = 0; row < 4; ++row)
        cache.store(row, 10, 0, -1);
    // Rows 0 and 1 are used again (a window passing over them), so 2 and 3 are now the oldest.
    cache.touchRange(-5, 1);
    QVERIFY(cache.entry(1).lastUse > cache.entry(3).lastUse);
    // The window 100 to 200 holds none of the cached rows, so it protects nothing, and with four
    // tiles allowed each new store drops one. The order 2, 3, 0 also shows that the touched row 0
    // still goes before row 1.
    QCOMPARE(cache.store(4, 10, 100, 200), QVector<int>{2});
    QCOMPARE(cache.store(5, 10, 100, 200), QVector<int>{3});
    QCOMPARE(cache.store(6, 10, 100, 200), QVector<int>{0});
    // A range without cached rows changes nothing.
    const qint64 counter = cache.useCounter();
    cache.touchRange(50, 60);
    QCOMPARE(cache.useCounter(), counter);
}

void TestThumbnailCache::removeAndClear()
{
    ThumbnailCache cache;
    cache.store(7, 100, 0, -1);
    cache.store(8, 50, 0, -1);
    QVERIFY(cache.remove(7));
    QVERIFY(!cache.remove(7));
    QVERIFY(!cache.contains(7));
    QCOMPARE(cache.bytes(), qint64(50));
    cache.clear();
    QCOMPARE(cache.count(), 0);
    QCOMPARE(cache.bytes(), qint64(0));
    // clear() restarts the use numbers too, so the next store gets 1 again.
    QCOMPARE(cache.useCounter(), qint64(0));
    cache.store(9, 1, 0, -1);
    QCOMPARE(cache.entry(9).lastUse, qint64(1));
}

void TestThumbnailCache::defaultBudgets()
{
    // 64 MiB and 2048 tiles: 2048 tiles of 54 x 54 at ratio 1 stay, the 2049th evicts the oldest.
    ThumbnailCache cache;
    // 2048 tiles of 11664 bytes are about 23.9 million bytes, well under 64 MiB, so the count
    // budget is the one that evicts here.
    const qint64 tile = 54 * 54 * 4;
    for (int row = 0; row < 2048; ++row)
        QVERIFY(cache.store(row, tile, 0, -1).isEmpty());
    QCOMPARE(cache.store(2048, tile, 0, -1), QVector<int>{0});

    // 64 MiB of 2x tiles (108 x 108 x 4 bytes) is 1438 tiles.
    ThumbnailCache big;
    const qint64 tile2x = 108 * 108 * 4;
    int row = 0;
    // `row` rises only after a store without eviction, so it ends as the number of tiles that fit.
    // 1438 is below 2048, so here the byte budget is reached first.
    while (big.store(row, tile2x, 0, -1).isEmpty())
        ++row;
    QCOMPARE(row, int(67108864 / tile2x));
}

QTEST_APPLESS_MAIN(TestThumbnailCache)
#include "tst_thumbnailcache.moc"
