#include "common/BoundedWork.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tramora {

// Shared with the worker thread, which outlives its owner while a work it was given hangs.
struct BoundedWork::State
{
    std::mutex mutex;
    std::condition_variable wake; // a work was given, or the owner has gone
    std::condition_variable ended; // the work given has ended
    std::function<void()> work;
    bool busy = false; // a work was given and has not ended yet
    bool ownerGone = false;

    void serve()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return work || ownerGone; });
            if (!work)
                return;
            std::function<void()> current = std::move(work);
            work = nullptr;
            lock.unlock();
            current();
            current = nullptr; // what the work owns goes before it is said to have ended
            lock.lock();
            busy = false;
            ended.notify_all();
        }
    }
};

BoundedWork::BoundedWork() = default;

BoundedWork::~BoundedWork()
{
    if (!m_state)
        return;
    bool hung = false;
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->ownerGone = true;
        hung = m_state->busy;
        m_state->wake.notify_all();
    }
    // A hung work keeps its thread until the system lets it return; any other thread has
    // ended wholly before the owner goes.
    if (hung)
        m_thread.detach();
    else
        m_thread.join();
}

bool BoundedWork::finished() const
{
    if (!m_state)
        return true;
    const std::lock_guard lock(m_state->mutex);
    return !m_state->busy;
}

bool BoundedWork::start(std::function<void()> work)
{
    // One thread for the owner's whole life: a thread made and ended for every look raced
    // with the next one's start in the Windows thread runtime, and the look never began.
    if (!m_state) {
        m_state = std::make_shared<State>();
        m_thread = std::thread([state = m_state] { state->serve(); });
    }
    const std::lock_guard lock(m_state->mutex);
    if (m_state->busy)
        return false;
    m_state->work = std::move(work);
    m_state->busy = true;
    m_state->wake.notify_one();
    return true;
}

bool BoundedWork::waitFor(std::chrono::milliseconds wait)
{
    if (!m_state)
        return true;
    std::unique_lock lock(m_state->mutex);
    return m_state->ended.wait_for(lock, wait, [&] { return !m_state->busy; });
}

} // namespace tramora
