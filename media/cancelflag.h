#pragma once

#include <atomic>
#include <memory>

// A job's cancellation token: the owner sets it when the work is no longer wanted; long operations poll it
// and return an empty result. A null flag never cancels.
using CancelFlag = std::shared_ptr<std::atomic_bool>;

inline CancelFlag makeCancelFlag()
{
    return std::make_shared<std::atomic_bool>(false);
}

inline bool isCancelled(const CancelFlag &flag)
{
    return flag && flag->load(std::memory_order_relaxed);
}

inline void cancel(const CancelFlag &flag)
{
    if (flag)
        flag->store(true, std::memory_order_relaxed);
}
