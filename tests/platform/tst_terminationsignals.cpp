#include "platform/TerminationSignals.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#endif

using namespace tramora;

// A request to end from outside reaches the program as one signal on its event loop, the way
// each system asks: SIGTERM and SIGINT on POSIX; on Windows the console's Ctrl+C and the end
// of the user's session, which the system announces to the program's windows.
class TestTerminationSignals final : public QObject
{
    Q_OBJECT

private slots:
    void consoleOrSignalRequestArrivesOnTheEventLoop();
#ifdef Q_OS_WIN
    void endOfSessionIsAgreedToAndWaitsForTheProgramToQuit();
#endif
};

void TestTerminationSignals::consoleOrSignalRequestArrivesOnTheEventLoop()
{
    TerminationSignals termination;
    QVERIFY(termination.isInstalled());
    QSignalSpy requested(&termination, &TerminationSignals::requested);
#ifdef Q_OS_WIN
    // Every process on this console gets it, this one included; a test run without a console
    // makes one.
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)
        && (!AllocConsole() || !GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)))
        QSKIP("no console could be made for this test");
#else
    QCOMPARE(::raise(SIGTERM), 0);
#endif
    QVERIFY(requested.wait(5000));
    QCOMPARE(requested.size(), 1);
}

#ifdef Q_OS_WIN
void TestTerminationSignals::endOfSessionIsAgreedToAndWaitsForTheProgramToQuit()
{
    TerminationSignals termination;
    QSignalSpy requested(&termination, &TerminationSignals::requested);
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QVERIFY(dispatcher);

    MSG query = {};
    query.message = WM_QUERYENDSESSION;
    query.lParam = ENDSESSION_LOGOFF;
    qintptr agreed = 0;
    QVERIFY(dispatcher->filterNativeEvent("windows_generic_MSG", &query, &agreed));
    QCOMPARE(agreed, qintptr(TRUE));
    QCOMPARE(requested.size(), 1);

    // The system ends the process when the answer to WM_ENDSESSION returns, so the answer
    // waits, with the program's event loop running, until the program's own ending has quit
    // the application.
    MSG end = {};
    end.message = WM_ENDSESSION;
    end.wParam = TRUE;
    end.lParam = ENDSESSION_LOGOFF;
    qintptr answer = -1;
    bool filtered = false;
    qint64 answeredAfter = -1;
    QElapsedTimer elapsed;
    QTimer::singleShot(0, this, [&] {
        elapsed.start();
        filtered = dispatcher->filterNativeEvent("windows_generic_MSG", &end, &answer);
        answeredAfter = elapsed.elapsed();
    });
    QTimer::singleShot(300, QCoreApplication::instance(), &QCoreApplication::quit);
    QTimer::singleShot(15000, QCoreApplication::instance(), [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(filtered);
    QVERIFY2(answeredAfter >= 250, "the answer must wait for the program's end");
    QVERIFY2(answeredAfter < 10000, "the program's quit must release the answer");
    QCOMPARE(answer, qintptr(0));
    QCOMPARE(requested.size(), 1); // asked once for the whole end of the session
}
#endif

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
