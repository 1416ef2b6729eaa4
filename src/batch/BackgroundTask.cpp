#include "batch/BackgroundTask.h"

#include <QEventLoop>
#include <QSemaphore>

namespace tramora {

BackgroundLane::BackgroundLane()
    : m_context(new QObject)
{
    m_context->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("tramora-files"));
    m_thread.start();
}

BackgroundLane::~BackgroundLane()
{
    m_thread.quit();
    m_thread.wait();
    delete m_context; // its thread has ended
}

void BackgroundLane::run(const std::function<void()> &work)
{
    QSemaphore finished;
    QEventLoop loop;
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            work();
            // Queued to the loop, so the quit cannot be lost even when the work ends at once;
            // dropped with the loop if that has gone by then.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            finished.release();
        },
        Qt::QueuedConnection);
    loop.exec();
    finished.acquire();
}

} // namespace tramora
