// A share whose server stops answering must hold neither the window nor the uploads: the
// run's looks at the drop folders give up after their time-out and the folder counts as
// unreachable until it answers again.

#include "BatchFixture.h"
#include "HangingShare.h"

#include "batch/FolderEmptiness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace tramora;
using tramora::test::BatchFixture;
using tramora::test::HangingShare;

class HungShareTest : public QObject
{
    Q_OBJECT

private slots:
    void eventsFlowWhileTheIndexShareHangs();
};

void HungShareTest::eventsFlowWhileTheIndexShareHangs()
{
    BatchFixture f;
    HangingShare share;
    if (!share.isValid())
        QSKIP("this machine does not let a test mount a file system of its own");
    Parametros parametros = f.store.parametros();
    parametros.CaminhoXml = share.mountPoint();
    f.store.postParametros(parametros);
    f.run->setDropFolderTimeout(500);
    f.run->TimerValidaArquivosTimer();
    QVERIFY(f.run->notice().isEmpty());

    // The window's own clock: a beat that nothing may hold back for long.
    QElapsedTimer sinceBeat;
    sinceBeat.start();
    qint64 longestStall = 0;
    QTimer beat;
    connect(&beat, &QTimer::timeout, this,
            [&] { longestStall = qMax(longestStall, sinceBeat.restart()); });
    beat.start(5);

    share.hang();
    QElapsedTimer hung;
    hung.start();
    while (hung.elapsed() < 2500) {
        f.run->TimerValidaArquivosTimer();
        QTest::qWait(100);
    }
    QVERIFY2(longestStall < 100, qPrintable(QString::number(longestStall)));
    QVERIFY(f.run->notice().contains(QDir::toNativeSeparators(share.mountPoint())));

    // The send queue's look at the index folder answers at once, with what it last saw.
    FolderEmptiness emptiness;
    QElapsedTimer asked;
    asked.start();
    QCOMPARE(emptiness.isEmpty(share.mountPoint()), std::nullopt);
    QCOMPARE(emptiness.isEmpty(share.mountPoint()), std::nullopt);
    QVERIFY(asked.elapsed() < 200);

    // Answering again, it is a drop folder like any other.
    share.answer();
    QTRY_VERIFY_WITH_TIMEOUT((f.run->TimerValidaArquivosTimer(), f.run->notice().isEmpty()), 5000);
}

QTEST_GUILESS_MAIN(HungShareTest)
#include "tst_hungshare.moc"
