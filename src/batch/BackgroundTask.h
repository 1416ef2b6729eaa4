#pragma once

#include <QThread>

#include <functional>

namespace tramora {

// One worker thread kept for the life of its owner. Each piece of long file work (deflating
// a large document, a move across volumes, reading an index) runs on it while the calling
// thread's events keep flowing, as if it were processing pending events, and run() returns
// once the work is done. The window never freezes, and no thread is made per file set.
class BackgroundLane final
{
public:
    BackgroundLane();
    ~BackgroundLane();
    BackgroundLane(const BackgroundLane &) = delete;
    BackgroundLane &operator=(const BackgroundLane &) = delete;

    // Also when the program is ending and the caller's event loop will not run any more,
    // run() returns only after the work has finished: a move under way is never cut short.
    void run(const std::function<void()> &work);

private:
    QThread m_thread;
    QObject *m_context;
};

} // namespace tramora
