#include "store/StoreWork.h"

#include "common/ProgressDisplay.h"
#include "store/SqlConnection.h"

#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <thread>

namespace tramora {

namespace {

// Often enough for a bar to move smoothly, seldom enough to cost nothing.
constexpr int progressIntervalMs = 50;

} // namespace

void runOnOwnConnection(const SqlConnection &store, ProgressDisplay *progress, const QString &label,
                        const std::function<void(SqlConnection &, StoreWorkProgress &)> &work,
                        const std::function<void()> &onTick)
{
    StoreWorkProgress state;
    std::exception_ptr failure;
    QEventLoop loop;
    std::atomic<bool> finished{false};

    if (progress)
        progress->begin(label, 0);
    const auto follow = [&] {
        if (onTick)
            onTick();
        if (!progress)
            return;
        progress->advance(state.done.load(), state.total.load());
        if (progress->cancelRequested())
            state.cancelled = true;
    };
    QTimer poll;
    poll.setInterval(progressIntervalMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, follow);

    std::thread worker([&] {
        try {
            SqlConnection own;
            own.openSameStoreAs(store);
            work(own, state);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A button pressed before the work began counts at once.
    follow();
    poll.start();
    // The quit posted by a worker that ended before the loop began is delivered by exec().
    while (!finished.load())
        loop.exec();
    worker.join();
    poll.stop();
    follow();
    if (progress)
        progress->end();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tramora
