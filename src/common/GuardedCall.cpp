#include "common/GuardedCall.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

namespace tramora {

struct GuardedCall::Pending
{
    std::function<void()> work;
    std::atomic<bool> done{false};
};

GuardedCall::~GuardedCall() = default;

bool GuardedCall::isHung() const
{
    return m_hung && !m_hung->done.load();
}

GuardedCall::Outcome GuardedCall::run(std::function<void()> work)
{
    if (isHung())
        return Outcome::StillHung;
    m_hung.reset();
    auto pending = std::make_shared<Pending>();
    pending->work = std::move(work);
    // The thread keeps the work alive for as long as it runs, whoever waits for it.
    std::thread([pending] {
        pending->work();
        pending->work = nullptr;
        pending->done = true;
    }).detach();

    // Looked at often enough that a quick look costs the caller about a millisecond, while
    // the window repaints and the uploads' notices are applied in between.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pending->done)
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (!pending->done) {
        poll.start(1);
        limit.start(m_timeoutMs);
        loop.exec();
    }
    if (pending->done)
        return Outcome::Done;
    m_hung = pending;
    return Outcome::TimedOut;
}

} // namespace tramora
