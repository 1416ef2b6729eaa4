#include "BatchFixture.h"
#include "FtpsTestServer.h"
#include "IndexFixture.h"

#include "transmission/InternetConnection.h"
#include "transmission/SendQueue.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

using namespace tramora;
using tramora::test::BatchFixture;
using tramora::test::FtpsTestServer;
using tramora::test::IndexFixture;

namespace {

// The batch run and the send queue of one workspace, both driven by the test instead of their
// timers, against a real FTPS server. The ticks go through wrappers that tell whether one runs
// inside the other.
struct Office
{
    explicit Office(qint64 quantUpLoad)
    {
        Parametros record = batch.store.parametros();
        record.QuantUpLoad = quantUpLoad;
        batch.store.postParametros(record);
        QDir(batch.folder.path()).mkpath(QStringLiteral("Data"));
        QFile::copy(test::TestCertificates::shared().caFile(),
                    batch.folder.path() + QStringLiteral("/Data/CentralCA.pem"));
        UploadConnection central
            = UploadConnection::forCentral({QStringLiteral("127.0.0.1"), server.port(), {}});
        central.responseTimeoutSeconds = 10;
        central.stallTimeoutSeconds = 10;
        queue = std::make_unique<SendQueue>(batch.values, batch.store, batch.messages, online,
                                            batch.run->TimerValidaArquivos(), central);
        QObject::connect(batch.run.get(), &ValidationRun::fileListsChanged, [this] {
            if (sendTickDepth > 0)
                ++filesJudgedInsideASendTick;
        });
    }

    void drop(int from, int to)
    {
        for (int n = from; n <= to; ++n)
            batch.drop(QStringLiteral("ato%1").arg(n),
                       IndexFixture::indexXml({QStringLiteral("NumeroAto=%1").arg(n)}));
    }

    // Starts the process with both timers still, so that only the test ticks.
    void startProcess()
    {
        queue->actIniciarEnvioExecute();
        queue->TimerEnviaArquivos().stop();
        batch.run->TimerValidaArquivos().stop();
    }

    void validationTick()
    {
        batch.run->TimerValidaArquivosTimer();
        batch.run->TimerValidaArquivos().stop();
    }

    void sendTick()
    {
        if (batch.run->isPassRunning())
            ++sendTicksDuringAPass;
        ++sendTickDepth;
        queue->TimerEnviaArquivosTimer();
        --sendTickDepth;
        queue->TimerEnviaArquivos().stop();
    }

    int packagesAtTheCentral() const
    {
        return int(QDir(server.root() + QStringLiteral("/ftp3"))
                       .entryList({QStringLiteral("*.zip")}, QDir::Files)
                       .size());
    }

    FtpsTestServer server;
    BatchFixture batch;
    FixedInternetConnection online{true};
    std::unique_ptr<SendQueue> queue;
    int sendTickDepth = 0;
    int sendTicksDuringAPass = 0;
    int filesJudgedInsideASendTick = 0;
};

} // namespace

class SendDuringPassTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void passAndSendTickNeverRunInsideEachOther();
    void packagePreparedDuringAPassGetsItsWorkerBeforeThePassEnds();
};

void SendDuringPassTest::initTestCase()
{
    QVERIFY(test::TestCertificates::shared().isValid());
}

void SendDuringPassTest::passAndSendTickNeverRunInsideEachOther()
{
    Office office(3);
    QVERIFY(office.server.isRunning());
    // Packages wait in Preparados, so that the send tick has work, and more sets wait to be
    // judged, so that a validation tick has a pass to run.
    office.drop(1, 6);
    office.validationTick();
    QCOMPARE(office.batch.filesIn(office.batch.values.vCaminhoPreparados).size(), 12);
    office.drop(7, 14);
    office.startProcess();

    // A validation tick is due as the send tick starts: were events let run inside the send
    // tick, the whole pass would run in there.
    QTimer::singleShot(0, [&] { office.validationTick(); });
    // Once the pass has judged its first file, a send tick comes from the events it lets run.
    bool sendTickPosted = false;
    connect(office.batch.run.get(), &ValidationRun::fileListsChanged, this, [&] {
        if (!std::exchange(sendTickPosted, true))
            QTimer::singleShot(0, [&] { office.sendTick(); });
    });
    QSignalSpy passes(office.batch.run.get(), &ValidationRun::passFinished);
    office.sendTick();
    QCOMPARE(office.filesJudgedInsideASendTick, 0);
    QCOMPARE(office.queue->activeWorkers(), 3);
    QCOMPARE(passes.count(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(passes.count(), 1, 60000);
    QCOMPARE(office.sendTicksDuringAPass, 1);
    QCOMPARE(office.filesJudgedInsideASendTick, 0);
    QVERIFY(office.batch.filesIn(office.batch.xmlFolder()).isEmpty());

    // Every package arrives; the failed ones go again on a later tick.
    QTimer ticks;
    connect(&ticks, &QTimer::timeout, this, [&] { office.sendTick(); });
    ticks.start(500);
    QTRY_COMPARE_WITH_TIMEOUT(office.packagesAtTheCentral(), 14, 120000);
    ticks.stop();
}

void SendDuringPassTest::packagePreparedDuringAPassGetsItsWorkerBeforeThePassEnds()
{
    constexpr int quantUpLoad = 2;
    constexpr int sets = 10;
    Office office(quantUpLoad);
    QVERIFY(office.server.isRunning());
    office.drop(1, sets);
    office.startProcess();

    // No send tick comes in this test: only what the queue sees happen starts a worker.
    int startedWhileThePassRan = -1;
    int prepared = 0;
    connect(office.batch.run.get(), &ValidationRun::fileListsChanged, this, [&] {
        prepared = int(QDir(office.batch.values.vCaminhoPreparados)
                           .entryList({QStringLiteral("*.zip")}, QDir::Files)
                           .size());
    });
    QSignalSpy started(&office.queue->model(), &QAbstractItemModel::rowsInserted);
    connect(office.batch.run.get(), &ValidationRun::passFinished, this,
            [&] { startedWhileThePassRan = int(started.count()); });
    QTimer::singleShot(0, [&] { office.validationTick(); });
    QTRY_VERIFY_WITH_TIMEOUT(startedWhileThePassRan >= 0, 60000);
    QVERIFY2(startedWhileThePassRan >= quantUpLoad,
             qPrintable(
                 QStringLiteral("%1 workers started during the pass").arg(startedWhileThePassRan)));
    QVERIFY(prepared < sets); // the queue took packages while the pass still made others

    // The rest go as slots free, still without a tick; nothing is lost on the way.
    QTRY_COMPARE_WITH_TIMEOUT(office.packagesAtTheCentral(), sets, 120000);
    QTRY_COMPARE_WITH_TIMEOUT(office.queue->activeWorkers(), 0, 30000);
    for (const QString &folder :
         {office.batch.values.vCaminhoPreparados, office.batch.values.vCaminhoTransmissao,
          office.batch.values.vCaminhoTemp, office.batch.xmlFolder()})
        QVERIFY2(office.batch.filesIn(folder).isEmpty(), qPrintable(folder));
}

QTEST_MAIN(SendDuringPassTest)
#include "tst_sendduringpass.moc"
