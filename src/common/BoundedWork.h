#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace tramora {

// Work that may hang (a look at a share whose server stopped answering), run on a worker
// thread kept for the owner's life, that the caller waits for only a moment, without letting
// events run. Work still under way after that is left to end whenever the system lets it, and
// no further work starts until it has; should the owner go meanwhile, the thread goes when the
// work ends. The work must own everything it touches.
class BoundedWork final
{
public:
    BoundedWork();
    ~BoundedWork();
    BoundedWork(const BoundedWork &) = delete;
    BoundedWork &operator=(const BoundedWork &) = delete;

    // Starts work; false, and nothing started, while an earlier work is still under way.
    bool start(std::function<void()> work);
    // Whether the last work started has ended.
    bool finished() const;
    // Waits at most that long for the last work started; true when it has ended.
    bool waitFor(std::chrono::milliseconds wait);
    // Starts work and waits for it: true when it ran to its end within wait.
    bool run(std::function<void()> work, std::chrono::milliseconds wait)
    {
        return start(std::move(work)) && waitFor(wait);
    }

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace tramora
