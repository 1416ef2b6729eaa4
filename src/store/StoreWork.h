#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace tramora {

class ProgressDisplay;
class SqlConnection;

// How far work on another thread has come, and whether it was asked to stop.
struct StoreWorkProgress
{
    std::atomic<qint64> total{0};
    std::atomic<qint64> done{0};
    std::atomic<bool> cancelled{false};
};

// Runs work on a thread of its own, with its own connection to the file store has open, and
// waits for it while the calling thread's events keep flowing: the window stays alive and
// the progress display follows the work. Pressing its button sets cancelled, which the work
// looks at between its steps. A failure of the work (a DataLayerError included) is raised
// again on the calling thread. onTick, when given, runs on the calling thread as the display
// is updated and once more when the work has ended: there it takes what the work has made.
void runOnOwnConnection(const SqlConnection &store, ProgressDisplay *progress, const QString &label,
                        const std::function<void(SqlConnection &, StoreWorkProgress &)> &work,
                        const std::function<void()> &onTick = {});

} // namespace tramora
