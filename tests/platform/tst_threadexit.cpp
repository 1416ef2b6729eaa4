#include "batch/BackgroundTask.h"
#include "common/BoundedWork.h"

#include <QRegularExpression>
#include <QTest>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace tramora;
using namespace std::chrono_literals;

namespace {

std::atomic<int> namesMatched{0};

// What the file work of a pass does on its threads: a name checked against a pattern.
void matchAName()
{
    static const QRegularExpression marker(QStringLiteral("^(.*)-(pdf|p7s)\\.txt$"));
    if (marker.match(QStringLiteral("123456_11122026120000042-pdf.txt")).hasMatch())
        ++namesMatched;
}

} // namespace

class ThreadExitTest : public QObject
{
    Q_OBJECT

private slots:
    void threadsThatMatchedAPatternEndCleanly_data();
    void threadsThatMatchedAPatternEndCleanly();
    void looksBackToBackAllBegin();
};

void ThreadExitTest::threadsThatMatchedAPatternEndCleanly_data()
{
    QTest::addColumn<std::function<void()>>("runOnAThread");
    QTest::newRow("file lane") << std::function<void()>([] {
        BackgroundLane lane;
        lane.run(matchAName);
    });
    QTest::newRow("bounded look") << std::function<void()>([] { std::thread(matchAName).join(); });
}

// A thread's end runs the destructors of its thread-local objects under the thread runtime's
// key lock. One that faults there keeps the lock for ever, and the program then hangs in its
// own exit; taking that lock again shows it was given back.
void ThreadExitTest::threadsThatMatchedAPatternEndCleanly()
{
    QFETCH(std::function<void()>, runOnAThread);
    namesMatched = 0;
    // Memory freed as a thread ends is written over at once, as the other threads of a busy
    // program do.
    std::atomic<bool> ending{false};
    std::thread churn([&ending] {
        while (!ending.load()) {
            std::vector<std::unique_ptr<char[]>> blocks;
            for (std::size_t size = 8; size <= 96; size += 8) {
                blocks.emplace_back(new char[size]);
                std::memset(blocks.back().get(), 0xa5, size);
            }
        }
    });
    for (int round = 0; round < 50; ++round)
        runOnAThread();
    ending = true;
    churn.join();
    QCOMPARE(namesMatched.load(), 50);

    BoundedWork probe;
    QVERIFY(probe.run(
        [] {
            pthread_key_t key;
            if (pthread_key_create(&key, nullptr) == 0)
                pthread_key_delete(key);
        },
        10s));
}

// The drop folders are looked at several times a tick, each look starting as the one before
// ends; every one must begin, also while the computer is busy.
void ThreadExitTest::looksBackToBackAllBegin()
{
    std::atomic<bool> ending{false};
    std::vector<std::thread> busy;
    for (int spinner = 0; spinner < 2; ++spinner)
        busy.emplace_back([&ending] {
            while (!ending.load()) { }
        });
    auto looks = std::make_shared<std::atomic<int>>(0);
    BoundedWork look;
    int begun = 0;
    for (; begun < 3000; ++begun) {
        if (!look.run([looks] { ++*looks; }, 10s))
            break;
    }
    ending = true;
    for (std::thread &spinner : busy)
        spinner.join();
    QCOMPARE(begun, 3000);
    QCOMPARE(looks->load(), 3000);
}

QTEST_GUILESS_MAIN(ThreadExitTest)
#include "tst_threadexit.moc"
