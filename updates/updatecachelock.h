#pragma once

#include <QString>

namespace updates {

// One owner of the update cache at a time. Two copies of the program that download, stage, clean up or install
// from the same cache would resume the same partial file, delete each other's folders and hand each other's
// staged bundle to the update program; the copy that holds this lock is the only one that touches the cache.
// The lock is an exclusive, non-blocking flock on ".lock" in the cache root: the system drops it when the
// holder ends, however it ends. GUI thread only.
class CacheLock
{
public:
    CacheLock() = default;
    ~CacheLock();
    CacheLock(const CacheLock &) = delete;
    CacheLock &operator=(const CacheLock &) = delete;

    // Takes the lock of the cache at root (creating root when missing) unless it is held already; false when
    // another holder has it or the lock file cannot be opened.
    bool acquire(const QString &root);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace updates
