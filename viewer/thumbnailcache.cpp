/*
 * Keeps a running byte total and a use stamp per row beside a hash, so store can find its victims
 * by scanning for the smallest stamp. Stamps come from one rising counter shared by store and
 * touchRange, so no two entries tie.
 */
#include "viewer/thumbnailcache.h"

ThumbnailCache::ThumbnailCache(qint64 byteBudget, int countBudget)
    : m_byteBudget(byteBudget)
    , m_countBudget(countBudget)
{
}

void ThumbnailCache::setBudget(qint64 byteBudget, int countBudget)
{
    // Nothing is evicted here: a smaller budget takes effect at the next store.
    m_byteBudget = byteBudget;
    m_countBudget = countBudget;
}

bool ThumbnailCache::overBudget() const
{
    return m_bytes > m_byteBudget || m_entries.size() > m_countBudget;
}

QVector<int> ThumbnailCache::store(int row, qint64 bytes, int keepFirst, int keepLast)
{
    auto existing = m_entries.find(row);
    // A row stored again first gives back its old bytes: 100 replaced by 300 raises the total by
    // 200, not 300.
    if (existing != m_entries.end())
        m_bytes -= existing->bytes;
    m_entries.insert(row, Entry{bytes, ++m_useCounter});
    m_bytes += bytes;

    QVector<int> evicted;
    while (overBudget()) {
        int victim = -1;
        qint64 oldest = 0;
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            const int candidate = it.key();
            if (candidate == row || (candidate >= keepFirst && candidate <= keepLast))
                continue;
            if (victim < 0 || it->lastUse < oldest) {
                victim = candidate;
                oldest = it->lastUse;
            }
        }
        // Every remaining row is protected, so the loop must end although the budget is still
        // exceeded.
        if (victim < 0)
            break;
        remove(victim);
        evicted.append(victim);
    }
    return evicted;
}

void ThumbnailCache::touchRange(int first, int last)
{
    if (m_entries.isEmpty())
        return;
    for (int row = first; row <= last; ++row) {
        auto it = m_entries.find(row);
        if (it != m_entries.end())
            it->lastUse = ++m_useCounter;
    }
}

bool ThumbnailCache::remove(int row)
{
    auto it = m_entries.find(row);
    if (it == m_entries.end())
        return false;
    m_bytes -= it->bytes;
    m_entries.erase(it);
    return true;
}

void ThumbnailCache::clear()
{
    m_entries.clear();
    m_bytes = 0;
    m_useCounter = 0;
}
