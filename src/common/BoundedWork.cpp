#include "common/BoundedWork.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tramora {

struct BoundedWork::State
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

BoundedWork::~BoundedWork() = default;

bool BoundedWork::finished() const
{
    if (!m_state)
        return true;
    const std::lock_guard lock(m_state->mutex);
    return m_state->done;
}

bool BoundedWork::start(std::function<void()> work)
{
    if (!finished())
        return false;
    auto state = std::make_shared<State>();
    m_state = state;
    std::thread([state, work = std::move(work)] {
        work();
        const std::lock_guard lock(state->mutex);
        state->done = true;
        state->ended.notify_all();
    }).detach();
    return true;
}

bool BoundedWork::waitFor(std::chrono::milliseconds wait)
{
    if (!m_state)
        return true;
    std::unique_lock lock(m_state->mutex);
    return m_state->ended.wait_for(lock, wait, [&] { return m_state->done; });
}

} // namespace tramora
