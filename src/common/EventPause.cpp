/*
 * A local event loop runs until a single-shot timer, owned by that loop, quits it.
 */
#include "common/EventPause.h"

#include <QEventLoop>
#include <QTimer>

namespace tramora {

void waitWithEventsFlowing(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace tramora
