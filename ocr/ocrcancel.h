#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

// A request to stop one recognition, shared by whoever may cancel it and the engine running it. The engine
// looks at it between its stages (before detection, between lines) and registers a stop hook around each
// model run, so that a run already under way ends early too. Cancelling is thread-safe and cannot be undone.
class OcrCancel
{
public:
    OcrCancel() = default;
    // isCancelled also answers true once alsoCancelledWhen does (polled, never called by cancel()): lets a
    // caller tie the request to a state of its own, such as a cancelled future.
    explicit OcrCancel(std::function<bool()> alsoCancelledWhen);
    OcrCancel(const OcrCancel &) = delete;
    OcrCancel &operator=(const OcrCancel &) = delete;

    // Marks the request cancelled and calls every registered stop hook (on the calling thread).
    void cancel();
    bool isCancelled() const;

    // Registers a hook that stops a run in flight; called at once when the request is already cancelled.
    // Returns the id for removeStopHook. A hook is never called after removeStopHook has returned, so the
    // run it stops may end as soon as it is removed.
    quint64 addStopHook(std::function<void()> hook) const;
    void removeStopHook(quint64 id) const;

private:
    std::atomic_bool m_cancelled{false};
    const std::function<bool()> m_alsoCancelledWhen;
    // Registering a hook does not change the request, so it is allowed on a const one (an engine's view).
    mutable std::mutex m_mutex;
    mutable std::map<quint64, std::function<void()>> m_hooks;
    mutable quint64 m_nextHook = 1;
};

// Registers a stop hook for the lifetime of a scope.
class OcrStopHookScope
{
public:
    OcrStopHookScope(const OcrCancel *cancel, std::function<void()> hook)
        : m_cancel(cancel), m_id(cancel ? cancel->addStopHook(std::move(hook)) : 0)
    {
    }
    ~OcrStopHookScope()
    {
        if (m_cancel)
            m_cancel->removeStopHook(m_id);
    }
    OcrStopHookScope(const OcrStopHookScope &) = delete;
    OcrStopHookScope &operator=(const OcrStopHookScope &) = delete;

private:
    const OcrCancel *m_cancel;
    quint64 m_id;
};
