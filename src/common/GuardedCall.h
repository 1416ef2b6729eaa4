#pragma once

#include "common/BoundedWork.h"

#include <functional>

namespace tramora {

// Runs file-system work that may hang (a share whose server stopped answering) on a thread
// of its own, while the calling thread's events keep flowing, and gives up waiting after a
// time-out. Work that never returns is left to end whenever the system lets it; until then
// every further call is refused at once, so hung threads never pile up. The work must own
// everything it touches: after a time-out the caller has moved on.
class GuardedCall final
{
public:
    enum class Outcome {
        Done, // the work ran to its end
        TimedOut, // the work did not end in time and is left behind
        StillHung, // an earlier work has not ended yet; this one was not started
    };

    explicit GuardedCall(int timeoutMs)
        : m_timeoutMs(timeoutMs)
    { }
    GuardedCall(const GuardedCall &) = delete;
    GuardedCall &operator=(const GuardedCall &) = delete;

    void setTimeout(int ms) { m_timeoutMs = ms; }
    Outcome run(std::function<void()> work);
    // An earlier work that timed out has not ended yet.
    bool isHung() const { return !m_work.finished(); }

private:
    int m_timeoutMs;
    BoundedWork m_work;
};

} // namespace tramora
