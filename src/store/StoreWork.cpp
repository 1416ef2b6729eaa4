#include "store/StoreWork.h"

#include "common/BoundedWork.h"
#include "common/ProgressDisplay.h"
#include "store/SqlConnection.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>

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

    // Waited for to its end, never left behind: the work may refer to this call's locals.
    BoundedWork worker;
    worker.start([&] {
        try {
            SqlConnection own;
            own.openSameStoreAs(store);
            work(own, state);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // A button pressed before the work began counts at once.
    follow();
    if (!worker.waitFor(std::chrono::milliseconds(1))) {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(progressIntervalMs);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            follow();
            if (worker.finished())
                loop.quit();
        });
        poll.start();
        loop.exec();
    }
    follow();
    if (progress)
        progress->end();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tramora
