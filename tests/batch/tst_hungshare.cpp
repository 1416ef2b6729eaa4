// A share whose server stops answering must hold neither the window nor the uploads: the
// run's looks at the drop folders give up after their time-out and the folder counts as
// unreachable until it answers again.

#include "BatchFixture.h"
#include "HangingShare.h"
#include "IndexFixture.h"

#include "batch/FolderEmptiness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

using namespace tramora;
using tramora::test::BatchFixture;
using tramora::test::HangingShare;
using tramora::test::IndexFixture;

class HungShareTest : public QObject
{
    Q_OBJECT

private slots:
    void eventsFlowWhileTheIndexShareHangs();
    void eventsFlowWhileADocumentIsReadFromAHungShare();
};

void HungShareTest::eventsFlowWhileTheIndexShareHangs()
{
    BatchFixture f;
    HangingShare share;
    if (!share.isValid())
        QSKIP(share.whyInvalid());
    Parametros parametros = f.store.parametros();
    parametros.CaminhoXml = share.mountPoint();
    f.store.postParametros(parametros);
    f.run->setDropFolderTimeout(500);
    f.run->TimerValidaArquivosTimer();
    QVERIFY(f.run->notice().isEmpty());

    const test::LongestStall stall;

    share.hang();
    QElapsedTimer hung;
    hung.start();
    while (hung.elapsed() < 2500) {
        f.run->TimerValidaArquivosTimer();
        QTest::qWait(100);
    }
    QVERIFY2(stall.milliseconds() < 100, qPrintable(QString::number(stall.milliseconds())));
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

void HungShareTest::eventsFlowWhileADocumentIsReadFromAHungShare()
{
    BatchFixture f;
    HangingShare share;
    if (!share.isValid())
        QSKIP(share.whyInvalid());
    Parametros parametros = f.store.parametros();
    parametros.CaminhoPdf = share.mountPoint();
    f.store.postParametros(parametros);
    const QByteArray index = IndexFixture::indexXml({QStringLiteral("NumeroAto=1")}).toUtf8();
    const QByteArray document = BatchFixture::documentOfSize(30000);
    QFile xml(f.xmlFolder() + QStringLiteral("/ato.xml"));
    QVERIFY(xml.open(QIODevice::WriteOnly) && xml.write(index) == index.size());
    xml.close();
    QFile pdf(share.backing() + QStringLiteral("/ato.pdf"));
    QVERIFY(pdf.open(QIODevice::WriteOnly) && pdf.write(document) == document.size());
    pdf.close();

    const test::LongestStall stall;

    // The share answers for names and sizes, but reading the document waits a while: the
    // judgment, which counts its pages, waits with it; the window does not.
    f.values.vLimiteMaximoPaginaPDF = 1e9;
    share.hangReads();
    std::thread answerLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        share.answer();
    });
    QElapsedTimer ticked;
    ticked.start();
    f.run->TimerValidaArquivosTimer();
    answerLater.join();
    QVERIFY(ticked.elapsed() >= 1400);
    QVERIFY2(stall.milliseconds() < 100, qPrintable(QString::number(stall.milliseconds())));
    QCOMPARE(f.packedSets().size(), std::size_t(1));
    QVERIFY(f.packedSets().front() == std::make_pair(index, document));
}

QTEST_GUILESS_MAIN(HungShareTest)
#include "tst_hungshare.moc"
