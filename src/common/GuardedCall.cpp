#include "common/GuardedCall.h"

#include <QEventLoop>
#include <QTimer>

namespace tramora {

GuardedCall::Outcome GuardedCall::run(std::function<void()> work)
{
    if (!m_work.start(std::move(work)))
        return Outcome::StillHung;
    // Looked at often enough that a quick look costs the caller about a millisecond, while
    // the window repaints and the uploads' notices are applied in between.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_work.finished())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (!m_work.waitFor(std::chrono::milliseconds(1))) {
        poll.start(1);
        limit.start(m_timeoutMs);
        loop.exec();
    }
    return m_work.finished() ? Outcome::Done : Outcome::TimedOut;
}

} // namespace tramora
