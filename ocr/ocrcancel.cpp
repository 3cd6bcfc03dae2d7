#include "ocr/ocrcancel.h"

OcrCancel::OcrCancel(std::function<bool()> alsoCancelledWhen)
    : m_alsoCancelledWhen(std::move(alsoCancelledWhen))
{
}

void OcrCancel::cancel()
{
    m_cancelled.store(true);
    // Under the lock: a hook's run cannot end (and its objects go) while the hook is being called.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &hook : m_hooks)
        hook.second();
}

bool OcrCancel::isCancelled() const
{
    if (m_cancelled.load())
        return true;
    return m_alsoCancelledWhen && m_alsoCancelledWhen();
}

quint64 OcrCancel::addStopHook(std::function<void()> hook) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const quint64 id = m_nextHook++;
    if (isCancelled())
        hook();
    m_hooks.emplace(id, std::move(hook));
    return id;
}

void OcrCancel::removeStopHook(quint64 id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hooks.erase(id);
}
