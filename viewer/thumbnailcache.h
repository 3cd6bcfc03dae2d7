#pragma once

#include <QHash>
#include <QVector>

// Bookkeeping of the thumbnail strip's decoded tiles by row: bytes per tile and a use stamp for the
// least-recently-used order. The pixmaps themselves live in the list items; this class only decides which
// rows must give theirs up. Rows inside the current load window are never evicted, so the budget may be
// exceeded while everything cached is on or near the screen.
class ThumbnailCache
{
public:
    struct Entry
    {
        qint64 bytes = 0;
        qint64 lastUse = 0;
    };

    static constexpr qint64 kDefaultByteBudget = 64 * 1024 * 1024;
    static constexpr int kDefaultCountBudget = 2048;

    explicit ThumbnailCache(qint64 byteBudget = kDefaultByteBudget, int countBudget = kDefaultCountBudget);

    void setBudget(qint64 byteBudget, int countBudget);

    // Records the tile of a row (replacing its earlier entry) as the most recently used, then evicts,
    // oldest first, rows other than this one that lie outside [keepFirst, keepLast] until both budgets hold
    // or no such row is left. Returns the evicted rows in eviction order.
    QVector<int> store(int row, qint64 bytes, int keepFirst, int keepLast);
    // Marks every cached row in [first, last] as used now, in row order.
    void touchRange(int first, int last);
    // Forgets a row; false when it had no entry.
    bool remove(int row);
    void clear();

    bool contains(int row) const { return m_entries.contains(row); }
    Entry entry(int row) const { return m_entries.value(row); }
    QList<int> rows() const { return m_entries.keys(); }
    int count() const { return m_entries.size(); }
    qint64 bytes() const { return m_bytes; }
    qint64 useCounter() const { return m_useCounter; }

private:
    bool overBudget() const;

    QHash<int, Entry> m_entries;
    qint64 m_bytes = 0;
    qint64 m_useCounter = 0;
    qint64 m_byteBudget;
    int m_countBudget;
};
