/*
 * Drives SendQueue through its timer tick, its selection and send steps, and its upload notices
 * against a local FTPS test server and a temporary folder tree. Before each test, init builds
 * fresh Preparados, Transmitir, Recusado, XML and Temp folders, a DataModule store in the same
 * root, and sets QuantUpLoad to 3; cleanup releases the store before the folders go. Tests build
 * the queue with makeQueue, drop zip-and-marker pairs with makePackage, and call the queue's slots
 * directly. They then check files, list rows, worker counts, the uploadEnded and delivered
 * signals, the journal of deliveries and what the server received. Many tests stop both timers
 * after starting the run, so only their own calls move the queue; tests that never reach a server
 * pass port 1.
 */
#include "FtpsTestServer.h"
#include "TestSupport.h"

#include "store/DataModule.h"
#include "store/SqlConnection.h"
#include "transmission/InternetConnection.h"
#include "transmission/SendQueue.h"
#include "workspace/ProcessValues.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <utility>

using namespace tramora;
using tramora::test::FtpsTestServer;

namespace {

// Only regular files, sorted by name, so the expected lists put each marker before its zip: '-'
// sorts before '.'.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A list row with nothing but its caption, for tests that fill the model by hand instead of
// through workers.
SendingListModel::Row rowNamed(const QString &caption)
{
    SendingListModel::Row row;
    row.caption = caption;
    return row;
}

} // namespace

// Each private slot is one QTest case; QTest calls init before and cleanup after every case, and
// initTestCase once before all of them.
class TestSendQueue final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startAndStopSwitchBothTimers();
    void tickDoesNothingWithoutConnection();
    void endsWhenEverythingIsEmpty();
    void quantUpLoadZeroMovesNothing();
    void movesAtMostQuantUpLoadAndSendsEachPackageOnce();
    void markerWithoutPackageIsRefusedAndLogged();
    void incompletePairInTransmissionIsRefusedSilently();
    void packageIsNotStartedTwice();
    void noticesUpdateTheRow();
    void finishedNoticeDeletesThePackageFailedKeepsIt();
    void failedPackageIsSentOnALaterPass_data();
    void failedPackageIsSentOnALaterPass();
    void automaticModeKeepsWatchingEmptyFolders();
    void packageWaitingInTempIsWorkNotDone();
    void halfMovedPairIsCompletedNotRefused();
    void deliveredPackageGoesEvenWithoutItsRow();
    void markerTakenAtOnceByTheCentralIsDelivered();
    void packageAlreadyOnTheServerIsNotSentAgain_data();
    void packageAlreadyOnTheServerIsNotSentAgain();
    void freedSlotStartsTheNextPackageWithoutATick_data();
    void freedSlotStartsTheNextPackageWithoutATick();
    void failedPackageWaitsForTheNextTick();
    void noMoreWorkersThanQuantUpLoad();
    void packageLeftBehindAfterSuccessWaitsForTheNextTick();
    void slowCentralGetsEachPackageOnceAndWhole_data();
    void slowCentralGetsEachPackageOnceAndWhole();
    void deliveryIsRecordedOnceBeforeThePackageGoes();
    void unrecordedDeliveryKeepsItsFilesUntilRecorded();

private:
    // adjust runs on the connection settings after the defaults are set and before the queue is
    // built, so it can override them.
    std::unique_ptr<SendQueue> makeQueue(int port, bool trusted = true,
                                         const std::function<void(UploadConnection &)> &adjust
                                         = {});
    // Sends the one package waiting in the transmission folder and waits for its worker.
    bool sendOne(SendQueue &queue, bool removeRowAtOnce = false);
    // Writes QuantUpLoad into the stored parameters, which the queue reads when it needs the
    // number of slots.
    void setQuantUpLoad(qint64 count);
    // seed sets both the zip's extra length and its content, so packages of one test differ in
    // size and bytes.
    QString makePackage(const QString &folder, const QString &base, const QByteArray &version,
                        quint32 seed = 1);

    // Owns the per-test folder tree; reset in cleanup only after m_data, whose store lives inside
    // it.
    std::unique_ptr<QTemporaryDir> m_root;
    // Path settings and the busy flags the queue clears and the tests check.
    ProcessValues m_values;
    test::RecordingMessageBoxes m_messages;
    test::FixedClock m_clock;
    std::unique_ptr<DataModule> m_data;
    FixedInternetConnection m_online;
    // Stands for the validation run's timer; the queue switches it on and off, and tests check its
    // state.
    QTimer m_validationTimer;
};

void TestSendQueue::initTestCase()
{
    // Every FTPS case needs the shared test certificates, so the whole run stops here if they are
    // unusable.
    QVERIFY(test::TestCertificates::shared().isValid());
}

void TestSendQueue::init()
{
    // A new temporary root for each test, so no file, store record or certificate copy survives
    // into the next one.
    m_root = std::make_unique<QTemporaryDir>();
    const QString root = m_root->path();
    QDir dir(root);
    for (const char *folder : {"Preparados", "Transmitir", "Recusado", "XML", "Temp"})
        QVERIFY(dir.mkpath(QString::fromLatin1(folder)));
    // Reset first, so flags set to true by an earlier test cannot leak into this one.
    m_values = ProcessValues();
    m_values.vCaminhoDoExecutavel = root;
    m_values.vCaminhoPreparados = dir.filePath(QStringLiteral("Preparados"));
    m_values.vCaminhoTransmissao = dir.filePath(QStringLiteral("Transmitir"));
    m_values.vCaminhoRecusado = dir.filePath(QStringLiteral("Recusado"));
    m_values.vCaminhoTemp = dir.filePath(QStringLiteral("Temp"));
    m_messages.clear();
    // Online by default; tickDoesNothingWithoutConnection switches it off.
    m_online.set(true);
    // The batch run's interval: the tick switches this timer on, and at 0 it would spin.
    m_validationTimer.setInterval(2000);
    m_validationTimer.stop();
    m_data = std::make_unique<DataModule>(DataModule::Options{root, QStringLiteral("CARTORIO-01")},
                                          m_messages, m_clock);
    m_data->DataModuleCreate();
    // Creating the store must show no box, or the later checks on shown messages would count it.
    QVERIFY(m_messages.shown().empty());
    Parametros record = m_data->parametros();
    // The XML folder goes into the stored parameters, not into ProcessValues like the other four.
    record.CaminhoXml = dir.filePath(QStringLiteral("XML"));
    m_data->postParametros(record);
    // Three slots unless a test sets another count.
    setQuantUpLoad(3);
}

void TestSendQueue::cleanup()
{
    // The store goes first, while its folder still exists.
    m_data.reset();
    m_root.reset();
}

void TestSendQueue::setQuantUpLoad(qint64 count)
{
    // Read, change, post: the other stored fields, such as CaminhoXml, are kept.
    Parametros record = m_data->parametros();
    record.QuantUpLoad = count;
    m_data->postParametros(record);
}

std::unique_ptr<SendQueue>
TestSendQueue::makeQueue(int port, bool trusted,
                         const std::function<void(UploadConnection &)> &adjust)
{
    UploadConnection central
        = UploadConnection::forCentral({QStringLiteral("127.0.0.1"), port, {}});
    // Short timeouts keep failing and stalled uploads well inside the 30 and 60 second waits of
    // the tests.
    central.responseTimeoutSeconds = 5;
    central.stallTimeoutSeconds = 2;
    if (adjust)
        adjust(central);
    // The trusted case places the test CA where the queue looks for extra authorities; the old
    // copy is removed first because QFile::copy does not overwrite an existing file.
    if (trusted) {
        // The queue finds the extra authorities in Data, as an office's workstation would.
        const QString ca = QDir(m_root->path()).filePath(QStringLiteral("Data/CentralCA.pem"));
        QFile::remove(ca);
        QFile::copy(test::TestCertificates::shared().caFile(), ca);
    } else {
        // Removing it matters when one test builds a second queue: an earlier trusted copy would
        // otherwise still be found.
        QFile::remove(QDir(m_root->path()).filePath(QStringLiteral("Data/CentralCA.pem")));
    }
    // The queue is built on the fixture's values, store, message boxes, connection flag and
    // validation timer; each test keeps it in a local, so it goes before cleanup resets the store.
    auto queue = std::make_unique<SendQueue>(m_values, *m_data, m_messages, m_online,
                                             m_validationTimer, central);
    return queue;
}

QString TestSendQueue::makePackage(const QString &folder, const QString &base,
                                   const QByteArray &version, quint32 seed)
{
    const QString zip = QDir(folder).filePath(base + QStringLiteral(".zip"));
    // 300 KiB plus the seed: seed 3 gives 307203 bytes, the size
    // movesAtMostQuantUpLoadAndSendsEachPackageOnce expects on the server.
    if (!test::writePattern(zip, 300 * 1024 + seed, seed))
        return {};
    QFile marker(QDir(folder).filePath(base + QStringLiteral("-pdf.txt")));
    if (!marker.open(QIODevice::WriteOnly))
        return {};
    // The version line picks the server folder: "3.0" lands in ftp3, while "2.0", "2.1" and an
    // empty version land in ftp2, as the tests below check. The marker file is closed when the
    // QFile goes out of scope.
    marker.write(version + "\r\n");
    // The zip's path, or an empty string when either file could not be written.
    return zip;
}

void TestSendQueue::startAndStopSwitchBothTimers()
{
    auto queue = makeQueue(1);
    // One caption change is expected per toggle.
    QSignalSpy captions(queue.get(), &SendQueue::actionCaptionChanged);
    // All three busy flags are set beforehand so the start is seen clearing them.
    m_values.vValidandoArquivo = m_values.vEnviandoArquivo = m_values.vSelecionandoArquivo = true;
    QCOMPARE(queue->actionCaption(), QStringLiteral("Iniciar Processo de Envio"));
    QVERIFY(!queue->TimerEnviaArquivos().isActive());

    // The same action starts and stops the run: the first call starts it.
    queue->actIniciarEnvioExecute();
    QVERIFY(queue->isRunning());
    QVERIFY(!m_values.vValidandoArquivo && !m_values.vEnviandoArquivo
            && !m_values.vSelecionandoArquivo);
    QVERIFY(queue->TimerEnviaArquivos().isActive());
    QCOMPARE(queue->TimerEnviaArquivos().interval(), 3000);
    QVERIFY(m_validationTimer.isActive());
    QCOMPARE(queue->actionCaption(), QStringLiteral("Parar Processo de Envio"));

    // The second call stops it and switches both timers off again.
    queue->actIniciarEnvioExecute();
    QVERIFY(!queue->isRunning());
    QVERIFY(!queue->TimerEnviaArquivos().isActive());
    QVERIFY(!m_validationTimer.isActive());
    QCOMPARE(queue->actionCaption(), QStringLiteral("Iniciar Processo de Envio"));
    QCOMPARE(captions.count(), 2);
}

void TestSendQueue::tickDoesNothingWithoutConnection()
{
    auto queue = makeQueue(1);
    makePackage(m_values.vCaminhoPreparados, QStringLiteral("123456_01"), "3.0");
    // The package sits in Preparados; with the connection down, the tick must leave both of its
    // files there.
    m_online.set(false);
    queue->actIniciarEnvioExecute();
    // Stopped after the start so that, if the tick restarted it, the check below would see it.
    m_validationTimer.stop();
    queue->TimerEnviaArquivosTimer();
    QCOMPARE(filesIn(m_values.vCaminhoPreparados).size(), 2);
    QVERIFY(!m_validationTimer.isActive());
    QVERIFY(queue->isRunning());
}

void TestSendQueue::endsWhenEverythingIsEmpty()
{
    auto queue = makeQueue(1);
    // Every folder is empty and no worker runs, so the first tick ends the run.
    queue->actIniciarEnvioExecute();
    m_validationTimer.stop();
    // Set so the end of the run is seen clearing them.
    m_values.vEnviandoArquivo = m_values.vSelecionandoArquivo = true;
    queue->TimerEnviaArquivosTimer();

    QCOMPARE(m_messages.texts(),
             QStringList{QStringLiteral("Fim do processo de Envio dos Arquivos para OLU?")});
    QCOMPARE(m_messages.shown().front().kind, test::RecordingMessageBoxes::Shown::Information);
    QVERIFY(!queue->isRunning());
    QVERIFY(!queue->TimerEnviaArquivos().isActive());
    QCOMPARE(queue->actionCaption(), QStringLiteral("Iniciar Processo de Envio"));
    QVERIFY(!m_values.vEnviandoArquivo && !m_values.vSelecionandoArquivo);
    // An empty index folder gives the validation run its timer back.
    QVERIFY(m_validationTimer.isActive());
}

void TestSendQueue::quantUpLoadZeroMovesNothing()
{
    // Zero slots: three direct ticks on a run that was never started move no file and show no box.
    setQuantUpLoad(0);
    auto queue = makeQueue(1);
    makePackage(m_values.vCaminhoPreparados, QStringLiteral("123456_01"), "3.0");
    for (int tick = 0; tick < 3; ++tick)
        queue->TimerEnviaArquivosTimer();
    QCOMPARE(filesIn(m_values.vCaminhoPreparados).size(), 2);
    QVERIFY(filesIn(m_values.vCaminhoTransmissao).isEmpty());
    QVERIFY(m_messages.shown().empty());
}

void TestSendQueue::movesAtMostQuantUpLoadAndSendsEachPackageOnce()
{
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    auto queue = makeQueue(server.port());
    QSignalSpy ended(queue.get(), &SendQueue::uploadEnded);
    // Five packages with three versions, one of them empty, for three slots.
    const QList<QByteArray> versions{"3.0", "2.0", "3.0", "", "2.0"};
    QStringList zips;
    for (int i = 0; i < versions.size(); ++i)
        zips << makePackage(m_values.vCaminhoPreparados, QStringLiteral("123456_0%1").arg(i + 1),
                            versions[i], i + 1);

    // The pairs that land in the transmission folder get their workers on the same tick.
    queue->TimerEnviaArquivosTimer();
    QCOMPARE(filesIn(m_values.vCaminhoTransmissao),
             (QStringList{QStringLiteral("123456_01-pdf.txt"), QStringLiteral("123456_01.zip"),
                          QStringLiteral("123456_02-pdf.txt"), QStringLiteral("123456_02.zip"),
                          QStringLiteral("123456_03-pdf.txt"), QStringLiteral("123456_03.zip")}));
    QCOMPARE(queue->model().rowCount(), 3);
    QCOMPARE(queue->activeWorkers(), 3);
    QCOMPARE(queue->model().row(0).caption, QStringLiteral("123456_01"));
    QCOMPARE(filesIn(m_values.vCaminhoPreparados).size(), 4);

    // Argument 1 of uploadEnded is the success flag; all three first uploads must succeed.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 3, 60000);
    for (const QList<QVariant> &signal : ended)
        QVERIFY(signal.at(1).toBool());
    QCOMPARE(queue->model().rowCount(), 0);
    QVERIFY(filesIn(m_values.vCaminhoTransmissao).isEmpty());

    // Further ticks, each waiting for its workers to finish, until all five packages have ended;
    // ten ticks bound the loop.
    for (int tick = 0; tick < 10 && ended.count() < 5; ++tick) {
        queue->TimerEnviaArquivosTimer();
        QTRY_VERIFY_WITH_TIMEOUT(queue->activeWorkers() == 0, 60000);
    }
    QCOMPARE(ended.count(), 5);
    QVERIFY(m_messages.shown().empty());
    // The run was never started, so this call starts it, and the next tick finds nothing left and
    // ends it with the single closing box.
    queue->actIniciarEnvioExecute();
    queue->TimerEnviaArquivosTimer();
    QCOMPARE(m_messages.texts(),
             QStringList{QStringLiteral("Fim do processo de Envio dos Arquivos para OLU?")});

    // Each package arrives whole in the folder its version picks: the zip with its seeded size and
    // the marker with its version line.
    for (int i = 0; i < versions.size(); ++i) {
        const QString folder
            = versions[i] == "3.0" ? QStringLiteral("ftp3") : QStringLiteral("ftp2");
        const QString base = QStringLiteral("123456_0%1").arg(i + 1);
        QCOMPARE(test::readBytes(server.remotePath(folder, base + QStringLiteral(".zip"))).size(),
                 300 * 1024 + i + 1);
        QCOMPARE(test::readBytes(server.remotePath(folder, base + QStringLiteral("-pdf.txt"))),
                 versions[i] + "\r\n");
    }
    // Ten files in the two folders: the five pairs and nothing else.
    QCOMPARE(filesIn(server.root() + QStringLiteral("/ftp3")).size()
                 + filesIn(server.root() + QStringLiteral("/ftp2")).size(),
             10);
}

void TestSendQueue::markerWithoutPackageIsRefusedAndLogged()
{
    auto queue = makeQueue(1);
    QFile marker(QDir(m_values.vCaminhoPreparados).filePath(QStringLiteral("123456_01-pdf.txt")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("3.0\r\n");
    marker.close();
    // Selection alone, without a tick: the lone marker is refused, the busy flag is cleared, and a
    // visible history record is written.
    queue->SelecionaArquivosEnvio();

    QCOMPARE(filesIn(m_values.vCaminhoRecusado), QStringList{QStringLiteral("123456_01-pdf.txt")});
    QVERIFY(filesIn(m_values.vCaminhoPreparados).isEmpty());
    QVERIFY(!m_values.vSelecionandoArquivo);
    const auto record = m_data->history().findVisible(QStringLiteral("123456_01-pdf.txt"));
    QVERIFY(record && record->Erro);
    // Native separators, because the message holds the path in the platform's form, with
    // backslashes on Windows.
    const QString zip = QDir::toNativeSeparators(
        QDir(m_values.vCaminhoPreparados).filePath(QStringLiteral("123456_01.zip")));
    // On failure the whole stored message is printed beside the check.
    QVERIFY2(
        record->Erro->contains(
            QStringLiteral("Falha ao Selecionar os Arquivo para Enivo a OLU, está faltando o "
                           "arquivo ")
            + u'"' + zip + u'"'
            + QStringLiteral(", para o arquivo TXT! Verifique, Vide Manual de Integração OLU")),
        qPrintable(*record->Erro));
}

void TestSendQueue::incompletePairInTransmissionIsRefusedSilently()
{
    auto queue = makeQueue(1);
    // Only the marker is left in Transmitir: it is refused, but unlike the Preparados case no row
    // and no history record appear.
    makePackage(m_values.vCaminhoTransmissao, QStringLiteral("123456_01"), "3.0");
    QVERIFY(QFile::remove(
        QDir(m_values.vCaminhoTransmissao).filePath(QStringLiteral("123456_01.zip"))));
    queue->EnviaArquivos();
    QCOMPARE(filesIn(m_values.vCaminhoRecusado), QStringList{QStringLiteral("123456_01-pdf.txt")});
    QCOMPARE(queue->model().rowCount(), 0);
    QVERIFY(m_data->history().visibleRecords().empty());
}

void TestSendQueue::packageIsNotStartedTwice()
{
    // The server stalls after 1024 bytes, so the worker stays busy for the rest of the test.
    FtpsTestServer::Options stalling;
    stalling.fault = QStringLiteral("stall");
    stalling.faultBytes = 1024;
    FtpsTestServer server(stalling);
    QVERIFY(server.isRunning());
    auto queue = makeQueue(server.port());
    makePackage(m_values.vCaminhoTransmissao, QStringLiteral("123456_01"), "3.0");

    queue->EnviaArquivos();
    // The second pass sees the running worker and starts no other, and no second row appears.
    queue->EnviaArquivos();
    QCOMPARE(queue->model().rowCount(), 1);
    QCOMPARE(queue->activeWorkers(), 1);
    // A new row starts at "Conectando..." with zero size and zero rate.
    QCOMPARE(queue->model().row(0).status, QStringLiteral("Conectando..."));
    QCOMPARE(queue->model().row(0).tamanho, QStringLiteral("0 kb"));
    QCOMPARE(queue->model().row(0).taxa, QStringLiteral("0"));

    // Ctrl+Delete takes the row away but the worker still owns the package: a second worker
    // would send the same files beside it.
    queue->ListView_EnvioDelete(0);
    QCOMPARE(queue->model().rowCount(), 0);
    queue->EnviaArquivos();
    QCOMPARE(queue->model().rowCount(), 0);
    QCOMPARE(queue->activeWorkers(), 1);
}

void TestSendQueue::noticesUpdateTheRow()
{
    auto queue = makeQueue(1);
    // Brazilian locale, so the numbers below use a decimal comma.
    queue->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    SendingListModel &model = queue->model();
    model.addRow(rowNamed(QStringLiteral("123456_02")));
    // The model keeps rows in caption order: 02 was added first but ends up in row 1.
    model.addRow(rowNamed(QStringLiteral("123456_01")));
    QCOMPARE(model.row(0).caption, QStringLiteral("123456_01"));
    const int row = model.findRow(QStringLiteral("123456_02"));
    QCOMPARE(row, 1);

    // Kind 1 takes the first number as maximum and size (2048 is shown as "2 KB "), the second as
    // rate (1536 is shown as "1,5 KB / Seg"), and the third as position.
    queue->FileUploadCallback(1, QStringLiteral("Iniciando Envio do Arquvo"), row, 2048, 1536, 512,
                              {}, {});
    QCOMPARE(model.row(row).maximum, 2048);
    QCOMPARE(model.row(row).position, 512);
    QCOMPARE(model.row(row).tamanho, QStringLiteral("2 KB "));
    QCOMPARE(model.row(row).taxa, QStringLiteral("1,5 KB / Seg"));
    QCOMPARE(model.row(row).status, QStringLiteral("Iniciando Envio do Arquvo"));

    // Kind 2 takes the first number as bytes sent: 927 of 2048 is 45.26 %, written with two
    // decimals and put in front of the text.
    queue->FileUploadCallback(2, QStringLiteral(" do Arquivo sendo enviado"), row, 927, 1536, 0, {},
                              {});
    QCOMPARE(model.row(row).position, 927);
    QCOMPARE(model.row(row).status, QStringLiteral("45,26 % do Arquivo sendo enviado"));

    // Reaching the maximum shows 100,00 % and sets the position back to 0.
    queue->FileUploadCallback(2, QStringLiteral(" do Arquivo sendo enviado"), row, 2048, 1536, 0,
                              {}, {});
    QCOMPARE(model.row(row).position, 0);
    QCOMPARE(model.row(row).status, QStringLiteral("100,00 % do Arquivo sendo enviado"));

    // Kind 3 clears the maximum, which leaves the progress column empty while the status keeps its
    // text.
    queue->FileUploadCallback(3, QStringLiteral("Finalizando o Envio"), row, 0, 0, 0, {}, {});
    QCOMPARE(model.row(row).maximum, 0);
    QCOMPARE(model.row(row).status, QStringLiteral("Finalizando o Envio"));
    QCOMPARE(model.data(model.index(row, SendingListModel::ProgressColumn)).toString(), QString());
    QCOMPARE(model.data(model.index(row, SendingListModel::StatusColumn)).toString(),
             QStringLiteral("Finalizando o Envio"));
    // The other row was never touched.
    QCOMPARE(model.row(0).status, QString());
}

void TestSendQueue::finishedNoticeDeletesThePackageFailedKeepsIt()
{
    auto queue = makeQueue(1);
    SendingListModel &model = queue->model();
    const QString sentZip
        = makePackage(m_values.vCaminhoTransmissao, QStringLiteral("123456_01"), "3.0");
    const QString keptZip
        = makePackage(m_values.vCaminhoTransmissao, QStringLiteral("123456_02"), "3.0");
    model.addRow(rowNamed(QStringLiteral("123456_01")));
    model.addRow(rowNamed(QStringLiteral("123456_02")));

    // Kind 5, a failure on row 1, removes that row and keeps its files for a later pass.
    queue->FileUploadCallback(5, QStringLiteral("Falha na Conexao "), 1, 0, 0, 0, {}, {});
    QCOMPARE(model.rowCount(), 1);
    const QString sentMarker
        = QString(sentZip).replace(QStringLiteral(".zip"), QStringLiteral("-pdf.txt"));
    // Until the journal of deliveries holds the package, nothing of it is deleted.
    queue->FileUploadCallback(4, QStringLiteral("Arquivo Enviado com Sucesso"), 0, 0, 0, 0, sentZip,
                              sentMarker);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(QFile::exists(sentZip) && QFile::exists(sentMarker));
    model.addRow(rowNamed(QStringLiteral("123456_01")));
    // The journal entry is keyed by the zip's file name; once it exists, the same success deletes
    // both files of 123456_01.
    Delivery delivery;
    delivery.packageName = QStringLiteral("123456_01.zip");
    delivery.uploadEnded = m_clock.now();
    QVERIFY(m_data->deliveries().record(delivery));
    queue->FileUploadCallback(4, QStringLiteral("Arquivo Enviado com Sucesso"), 0, 0, 0, 0, sentZip,
                              sentMarker);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(filesIn(m_values.vCaminhoTransmissao),
             (QStringList{QStringLiteral("123456_02-pdf.txt"), QStringLiteral("123456_02.zip")}));
    // The package whose upload failed is still in place.
    QVERIFY(QFile::exists(keptZip));
}

void TestSendQueue::failedPackageIsSentOnALaterPass_data()
{
    // Each row makes the first server fail in one way; a healthy server then gets the same
    // package.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("perm");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("remoteFolders");
    QTest::addColumn<bool>("trusted");
    const QString good = QStringLiteral("Lmv#472");
    const QString all = QStringLiteral("elradfmw");
    const QString none;
    QTest::newRow("login refused") << QStringLiteral("wrong") << all << none << true << true;
    QTest::newRow("missing remote folder") << good << all << none << false << true;
    QTest::newRow("untrusted certificate") << good << all << none << true << false;
    QTest::newRow("server killed in the ZIP")
        << good << all << QStringLiteral("die") << true << true;
    QTest::newRow("stalled server") << good << all << QStringLiteral("stall") << true << true;
    // The store-refused row grants only "elr" of the full "elradfmw" set.
    QTest::newRow("store refused") << good << QStringLiteral("elr") << none << true << true;
}

void TestSendQueue::failedPackageIsSentOnALaterPass()
{
    QFETCH(QString, password);
    QFETCH(QString, perm);
    QFETCH(QString, fault);
    QFETCH(bool, remoteFolders);
    QFETCH(bool, trusted);
    const QString zip
        = makePackage(m_values.vCaminhoTransmissao, QStringLiteral("123456_01"), "3.0");
    const QByteArray bytes = test::readBytes(zip);
    {
        FtpsTestServer::Options options;
        options.password = password;
        options.perm = perm;
        options.fault = fault;
        // The kill and stall faults hit 64 KiB in, inside the 300 KiB zip.
        options.faultBytes = 64 * 1024;
        options.remoteFolders = remoteFolders;
        FtpsTestServer broken(options);
        QVERIFY(broken.isRunning());
        auto queue = makeQueue(broken.port(), trusted);
        QSignalSpy ended(queue.get(), &SendQueue::uploadEnded);
        queue->TimerEnviaArquivosTimer();
        QCOMPARE(queue->model().rowCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30000);
        QVERIFY(!ended.front().at(1).toBool());
        QCOMPARE(queue->model().rowCount(), 0);
        // A failed upload leaves its pair in Transmitir and refuses nothing.
        QCOMPARE(
            filesIn(m_values.vCaminhoTransmissao),
            (QStringList{QStringLiteral("123456_01-pdf.txt"), QStringLiteral("123456_01.zip")}));
        QVERIFY(filesIn(m_values.vCaminhoRecusado).isEmpty());
    }
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    auto queue = makeQueue(server.port());
    QSignalSpy ended(queue.get(), &SendQueue::uploadEnded);
    // A new queue on a healthy server sends the same pair on its first tick and deletes it
    // locally.
    queue->TimerEnviaArquivosTimer();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30000);
    QVERIFY(ended.front().at(1).toBool());
    QVERIFY(filesIn(m_values.vCaminhoTransmissao).isEmpty());
    // The server holds exactly the bytes that were written locally.
    QCOMPARE(
        test::readBytes(server.remotePath(QStringLiteral("ftp3"), QStringLiteral("123456_01.zip"))),
        bytes);
}

// True only when exactly one worker starts and its uploadEnded reports success.
bool TestSendQueue::sendOne(SendQueue &queue, bool removeRowAtOnce)
{
    QSignalSpy ended(&queue, &SendQueue::uploadEnded);
    queue.EnviaArquivos();
    if (queue.activeWorkers() != 1)
        return false;
    if (removeRowAtOnce)
        queue.ListView_EnvioDelete(0);
    // wait counts only endings that arrive while it waits; an ending emitted during EnviaArquivos
    // is already in the spy, so a non-empty spy still counts.
    if (!ended.wait(30000) && ended.isEmpty())
        return false;
    return ended.front().at(1).toBool();
}

void TestSendQueue::packageWaitingInTempIsWorkNotDone()
{
    auto queue = makeQueue(1);
    queue->actIniciarEnvioExecute();
    // Complete, but Preparados would not take it yet.
    makePackage(m_values.vCaminhoTemp, QStringLiteral("123456_01"), "3.0");
    // With Preparados and Transmitir empty, only the pair in Temp keeps this tick from ending the
    // run the way endsWhenEverythingIsEmpty does.
    queue->TimerEnviaArquivosTimer();
    QVERIFY(m_messages.shown().empty());
    QVERIFY(queue->isRunning());
}

void TestSendQueue::automaticModeKeepsWatchingEmptyFolders()
{
    Parametros record = m_data->parametros();
    // Processo set to true is the automatic mode, in which empty folders do not end the run.
    record.Processo = true;
    m_data->postParametros(record);
    auto queue = makeQueue(1);
    queue->actIniciarEnvioExecute();
    for (int tick = 0; tick < 3; ++tick)
        queue->TimerEnviaArquivosTimer();
    // Nobody is there to close a box, and sets dropped later must still be sent.
    QVERIFY(m_messages.shown().empty());
    QVERIFY(queue->isRunning());
    QVERIFY(queue->TimerEnviaArquivos().isActive());
    QCOMPARE(queue->actionCaption(), QStringLiteral("Parar Processo de Envio"));
}

void TestSendQueue::halfMovedPairIsCompletedNotRefused()
{
    // Stopped between the two moves: the package went ahead, its marker stayed behind.
    makePackage(m_values.vCaminhoPreparados, QStringLiteral("123456_01"), "3.0");
    QVERIFY(QFile::rename(
        QDir(m_values.vCaminhoPreparados).filePath(QStringLiteral("123456_01.zip")),
        QDir(m_values.vCaminhoTransmissao).filePath(QStringLiteral("123456_01.zip"))));
    // A whole pair still in Preparados, to see whether selection moves it.
    makePackage(m_values.vCaminhoPreparados, QStringLiteral("123456_02"), "3.0", 2);
    // Stopped between the two deletions of a delivered package: its marker went first.
    makePackage(m_values.vCaminhoTransmissao, QStringLiteral("123456_03"), "3.0", 3);
    QVERIFY(QFile::remove(
        QDir(m_values.vCaminhoTransmissao).filePath(QStringLiteral("123456_03-pdf.txt"))));
    // One slot for the rest of the test.
    setQuantUpLoad(1);

    auto queue = makeQueue(1);
    // The marker of 01 joins its zip in Transmitir, and the lone zip of 03 is no longer there.
    queue->completeHalfMovedPairs();
    QCOMPARE(filesIn(m_values.vCaminhoTransmissao),
             (QStringList{QStringLiteral("123456_01-pdf.txt"), QStringLiteral("123456_01.zip")}));
    // The completed pair fills the only slot; the other package waits its turn.
    queue->SelecionaArquivosEnvio();
    QCOMPARE(filesIn(m_values.vCaminhoPreparados),
             (QStringList{QStringLiteral("123456_02-pdf.txt"), QStringLiteral("123456_02.zip")}));
    QVERIFY(filesIn(m_values.vCaminhoRecusado).isEmpty());
    // No history record: nothing here was treated as a refusal.
    QVERIFY(m_data->history().visibleRecords().empty());
}

void TestSendQueue::deliveredPackageGoesEvenWithoutItsRow()
{
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    auto queue = makeQueue(server.port());
    makePackage(m_values.vCaminhoTransmissao, QStringLiteral("123456_01"), "3.0");
    // Ctrl+Delete on the running row: the package still arrives, so it must not go again.
    QVERIFY(sendOne(*queue, true));
    QVERIFY(filesIn(m_values.vCaminhoTransmissao).isEmpty());
    QVERIFY(
        QFile::exists(server.remotePath(QStringLiteral("ftp3"), QStringLiteral("123456_01.zip"))));
}

void TestSendQueue::markerTakenAtOnceByTheCentralIsDelivered()
{
    FtpsTestServer::Options taking;
    // The server takes each marker away as soon as it lands; the upload must still count as
    // delivered.
    taking.fault = QStringLiteral("take-marker");
    FtpsTestServer server(taking);
    QVERIFY(server.isRunning());
    auto queue = makeQueue(server.port());
    const QString zip
        = makePackage(m_values.vCaminhoTransmissao, QStringLiteral("123456_01"), "3.0");
    const QByteArray bytes = test::readBytes(zip);
    QVERIFY(sendOne(*queue));
    QVERIFY(filesIn(m_values.vCaminhoTransmissao).isEmpty());
    QCOMPARE(
        test::readBytes(server.remotePath(QStringLiteral("ftp3"), QStringLiteral("123456_01.zip"))),
        bytes);
    // The marker is gone from the server while the zip stays whole.
    QVERIFY(!QFile::exists(
        server.remotePath(QStringLiteral("ftp3"), QStringLiteral("123456_01-pdf.txt"))));
}

void TestSendQueue::packageAlreadyOnTheServerIsNotSentAgain_data()
{
    QTest::addColumn<bool>("markerCutShort");
    // Whether the journal of deliveries holds the package.
    QTest::addColumn<bool>("recorded");
    QTest::newRow("marker whole, delivery recorded") << false << true;
    // Files of the package's sizes prove nothing by themselves: the package goes again.
    QTest::newRow("marker whole, no delivery recorded") << false << false;
    // The earlier run was stopped while it sent the marker: what the server holds is no
    // marker, and the package goes again.
    QTest::newRow("marker cut short") << true << false;
}

void TestSendQueue::packageAlreadyOnTheServerIsNotSentAgain()
{
    QFETCH(bool, markerCutShort);
    QFETCH(bool, recorded);
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    auto queue = makeQueue(server.port());
    const QString zip
        = makePackage(m_values.vCaminhoTransmissao, QStringLiteral("123456_01"), "3.0");
    // The marker's path, built from the zip's path.
    const QString marker = QString(zip).replace(QStringLiteral(".zip"), QStringLiteral("-pdf.txt"));
    // An earlier run stored both and was stopped before it could delete its files.
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const QString &local : {zip, marker}) {
        const QString remote
            = server.remotePath(QStringLiteral("ftp3"), QFileInfo(local).fileName());
        QVERIFY(QFile::copy(local, remote));
        QFile file(remote);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The cut-short case leaves an empty marker on the server.
        if (markerCutShort && local == marker)
            QVERIFY(file.resize(0));
        QVERIFY(file.setFileTime(earlier, QFileDevice::FileModificationTime));
    }
    const QByteArray markerBytes = test::readBytes(marker);
    Delivery earlierDelivery;
    earlierDelivery.packageName = QStringLiteral("123456_01.zip");
    earlierDelivery.uploadEnded = earlier;
    if (recorded)
        QVERIFY(m_data->deliveries().record(earlierDelivery));
    QVERIFY(sendOne(*queue));
    QVERIFY(filesIn(m_values.vCaminhoTransmissao).isEmpty());
    const QString remoteMarker
        = server.remotePath(QStringLiteral("ftp3"), QStringLiteral("123456_01-pdf.txt"));
    QCOMPARE(test::readBytes(remoteMarker), markerBytes);
    // Only a recorded delivery with a whole marker leaves the server files alone; every other case
    // sends the pair once more.
    const bool leftAlone = recorded && !markerCutShort;
    for (const QString &remote :
         {server.remotePath(QStringLiteral("ftp3"), QStringLiteral("123456_01.zip")),
          remoteMarker}) {
        // Compared in whole seconds, since the stored file time may not keep fractions.
        const qint64 modified = QFileInfo(remote).lastModified().toUTC().toSecsSinceEpoch();
        QCOMPARE(modified == earlier.toSecsSinceEpoch(), leftAlone);
    }
    // A resend shows as one landing on the server; a package left alone shows none.
    QCOMPARE(server.landings().size(), leftAlone ? 0 : 1);
    // One record, the earlier one when there was one.
    const std::optional<Delivery> found
        = m_data->deliveries().find(QStringLiteral("123456_01.zip"));
    QVERIFY(found);
    // The journal holds the earlier record when there was one, and otherwise the new one from this
    // send.
    QCOMPARE(found->uploadEnded.toSecsSinceEpoch() == earlier.toSecsSinceEpoch(), recorded);
}

void TestSendQueue::freedSlotStartsTheNextPackageWithoutATick_data()
{
    QTest::addColumn<int>("quantUpLoad");
    QTest::addColumn<int>("packages");
    QTest::newRow("one slot, three packages") << 1 << 3;
    QTest::newRow("three slots, eight packages") << 3 << 8;
}

// With the timer stopped after the first tick, every package past the first QuantUpLoad ones must
// be started by the ending of an earlier worker: with 3 slots and 8 packages, five starts come
// from endings.
void TestSendQueue::freedSlotStartsTheNextPackageWithoutATick()
{
    QFETCH(int, quantUpLoad);
    QFETCH(int, packages);
    setQuantUpLoad(quantUpLoad);
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    auto queue = makeQueue(server.port());
    for (int i = 1; i <= packages; ++i)
        makePackage(m_values.vCaminhoPreparados,
                    QStringLiteral("123456_%1").arg(i, 2, 10, QLatin1Char('0')), "3.0",
                    static_cast<quint32>(i));

    // Never more workers, nor packages in the transmission folder, than QuantUpLoad: looked
    // at on every notice that reaches the list and on every ending.
    int mostWorkers = 0;
    int mostInTransmission = 0;
    const auto look = [&] {
        mostWorkers = qMax(mostWorkers, queue->activeWorkers());
        mostInTransmission
            = qMax(mostInTransmission,
                   static_cast<int>(QDir(m_values.vCaminhoTransmissao)
                                        .entryList({QStringLiteral("*.txt")}, QDir::Files)
                                        .size()));
    };
    SendingListModel &model = queue->model();
    // The sample is taken on every row insertion, change and removal.
    connect(&model, &QAbstractItemModel::rowsInserted, this, look);
    connect(&model, &QAbstractItemModel::dataChanged, this, look);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, look);
    QSignalSpy ended(queue.get(), &SendQueue::uploadEnded);
    // The sample is also taken on each ending.
    connect(queue.get(), &SendQueue::uploadEnded, this, look);

    queue->actIniciarEnvioExecute();
    // The process runs, but its timer never ticks again in this test.
    queue->TimerEnviaArquivos().stop();
    m_validationTimer.stop();
    queue->TimerEnviaArquivosTimer();
    QCOMPARE(queue->activeWorkers(), quantUpLoad);
    QCOMPARE(model.rowCount(), quantUpLoad);

    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), packages, 120000);
    for (const QList<QVariant> &signal : ended)
        QVERIFY(signal.at(1).toBool());
    // The send timer is still off: no tick helped.
    QVERIFY(!queue->TimerEnviaArquivos().isActive());
    QVERIFY(filesIn(m_values.vCaminhoPreparados).isEmpty());
    QVERIFY(filesIn(m_values.vCaminhoTransmissao).isEmpty());
    QCOMPARE(queue->activeWorkers(), 0);
    // The busiest moment reached the limit and never went past it.
    QCOMPARE(mostWorkers, quantUpLoad);
    QCOMPARE(mostInTransmission, quantUpLoad);
    QVERIFY(!m_values.vEnviandoArquivo && !m_values.vSelecionandoArquivo);
    // Two files per package on the server.
    QCOMPARE(filesIn(server.root() + QStringLiteral("/ftp3")).size(), 2 * packages);
}

void TestSendQueue::failedPackageWaitsForTheNextTick()
{
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    // Without the central's authority in Data the certificate is refused.
    auto queue = makeQueue(server.port(), false);
    makePackage(m_values.vCaminhoPreparados, QStringLiteral("123456_01"), "3.0");
    makePackage(m_values.vCaminhoPreparados, QStringLiteral("123456_02"), "3.0", 2);
    // Set after the queue is built: the tick reads the new count and starts a single worker.
    setQuantUpLoad(1);
    queue->actIniciarEnvioExecute();
    queue->TimerEnviaArquivos().stop();
    m_validationTimer.stop();
    QSignalSpy ended(queue.get(), &SendQueue::uploadEnded);

    queue->TimerEnviaArquivosTimer();
    QCOMPARE(queue->activeWorkers(), 1);
    // The certificate is refused, so the first upload ends as a failure.
    QVERIFY(ended.wait(30000));
    QVERIFY(!ended.front().at(1).toBool());
    // Its ending started nothing: asking a refusing central again at once would loop.
    QCOMPARE(queue->activeWorkers(), 0);
    // Only the first pair moved to Transmitir; the second is still in Preparados.
    QCOMPARE(filesIn(m_values.vCaminhoTransmissao).size(), 2);

    // The office adds the authority; the store the workers share is built again.
    QVERIFY(QFile::copy(test::TestCertificates::shared().caFile(),
                        QDir(m_root->path()).filePath(QStringLiteral("Data/CentralCA.pem"))));
    // With the authority in place, the tick starts one worker; its ending starts the second
    // package, for three endings in all: one failure and two successes.
    queue->TimerEnviaArquivosTimer();
    QCOMPARE(queue->activeWorkers(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 3, 60000);
    QVERIFY(ended.at(1).at(1).toBool() && ended.at(2).at(1).toBool());
    QVERIFY(filesIn(m_values.vCaminhoTransmissao).isEmpty());
    QVERIFY(filesIn(m_values.vCaminhoPreparados).isEmpty());
}

void TestSendQueue::noMoreWorkersThanQuantUpLoad()
{
    FtpsTestServer::Options stalling;
    stalling.fault = QStringLiteral("stall");
    stalling.faultBytes = 1024;
    FtpsTestServer server(stalling);
    QVERIFY(server.isRunning());
    auto queue = makeQueue(server.port());
    // Three packages wait in the transmission folder after QuantUpLoad went down to one.
    for (int i = 1; i <= 3; ++i)
        makePackage(m_values.vCaminhoTransmissao, QStringLiteral("123456_0%1").arg(i), "3.0",
                    static_cast<quint32>(i));
    // One slot for three pairs already in Transmitir.
    setQuantUpLoad(1);

    queue->EnviaArquivos();
    QCOMPARE(queue->activeWorkers(), 1);
    QCOMPARE(queue->model().rowCount(), 1);
    // The row removed by hand leaves its worker connected: it still counts.
    queue->ListView_EnvioDelete(0);
    queue->EnviaArquivos();
    QCOMPARE(queue->activeWorkers(), 1);
    QCOMPARE(queue->model().rowCount(), 0);
    // Six files: all three pairs are still in Transmitir.
    QCOMPARE(filesIn(m_values.vCaminhoTransmissao).size(), 6);
}

void TestSendQueue::packageLeftBehindAfterSuccessWaitsForTheNextTick()
{
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    auto queue = makeQueue(server.port());
    const QString zip
        = makePackage(m_values.vCaminhoTransmissao, QStringLiteral("123456_01"), "3.0");
    const QString marker = QString(zip).replace(QStringLiteral(".zip"), QStringLiteral("-pdf.txt"));
    const QByteArray zipBytes = test::readBytes(zip);
    const QByteArray markerBytes = test::readBytes(marker);
    // The files come back right after the success deleted them, as when another program holds
    // them open and the deletion fails.
    bool putBack = true;
    connect(&queue->model(), &QAbstractItemModel::rowsRemoved, this, [&] {
        // std::exchange makes this happen only on the first row removal.
        if (!std::exchange(putBack, false))
            return;
        // Queued, so the files are written after the current removal returns, as if the deletion
        // had failed.
        QMetaObject::invokeMethod(
            this,
            [&] {
                QFile z(zip);
                QFile m(marker);
                QVERIFY(z.open(QIODevice::WriteOnly) && m.open(QIODevice::WriteOnly));
                z.write(zipBytes);
                m.write(markerBytes);
            },
            Qt::QueuedConnection);
    });
    queue->actIniciarEnvioExecute();
    queue->TimerEnviaArquivos().stop();
    m_validationTimer.stop();
    QSignalSpy ended(queue.get(), &SendQueue::uploadEnded);

    queue->TimerEnviaArquivosTimer();
    QVERIFY(ended.wait(30000));
    // The upload succeeded; the files then reappear, and nothing more starts before the next tick.
    QVERIFY(ended.front().at(1).toBool());
    QCOMPARE(queue->activeWorkers(), 0);
    QCOMPARE(filesIn(m_values.vCaminhoTransmissao).size(), 2);

    // On the tick the package goes again, is found whole on the server and is deleted.
    queue->TimerEnviaArquivosTimer();
    QCOMPARE(queue->activeWorkers(), 1);
    // The second send finds the package already on the server and deletes the local pair.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 30000);
    QVERIFY(filesIn(m_values.vCaminhoTransmissao).isEmpty());
}

void TestSendQueue::slowCentralGetsEachPackageOnceAndWhole_data()
{
    QTest::addColumn<bool>("takePackage");
    QTest::addColumn<double>("cutChance");
    // takePackage removes the zip from the server as its marker lands; the third row also cuts
    // links.
    QTest::newRow("late markers, package taken as its marker lands") << true << 0.0;
    QTest::newRow("late markers, package left on the server") << false << 0.0;
    QTest::newRow("late markers, links cut at random") << true << 0.5;
}

void TestSendQueue::slowCentralGetsEachPackageOnceAndWhole()
{
    QFETCH(bool, takePackage);
    QFETCH(double, cutChance);
    // Each marker lands, and its store is answered, well after the client stopped waiting.
    FtpsTestServer::Options slow;
    slow.markerDelaySeconds = 1.5;
    slow.takePackage = takePackage;
    // Links are cut only in the random row, after 300 KiB, with seed 7 so the run can be repeated.
    slow.cutAfter = cutChance > 0 ? 300 * 1024 : 0;
    slow.cutChance = cutChance;
    slow.seed = 7;
    FtpsTestServer server(slow);
    QVERIFY(server.isRunning());
    setQuantUpLoad(2);
    // A one-second response timeout is shorter than the 1.5 s it takes a marker to land, so the
    // client stops waiting before each store is answered.
    auto queue = makeQueue(server.port(), true, [](UploadConnection &central) {
        central.responseTimeoutSeconds = 1;
        central.markerLandingSeconds = 4;
    });
    std::map<QString, std::pair<qint64, QByteArray>> packages; // by marker, as the server names it
    for (int i = 1; i <= 4; ++i) {
        const QString base = QStringLiteral("123456_0%1").arg(i);
        const QByteArray bytes = test::readBytes(
            makePackage(m_values.vCaminhoPreparados, base, "3.0", static_cast<quint32>(i)));
        // The key is the marker path as the server reports it; the value is the zip's size and its
        // SHA-256 in hex.
        packages[QStringLiteral("ftp3/") + base + QStringLiteral("-pdf.txt")]
            = {bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()};
    }
    queue->actIniciarEnvioExecute();
    queue->TimerEnviaArquivos().stop();
    m_validationTimer.stop();

    // Ticks come faster than the markers land, so retries meet markers still on their way.
    QElapsedTimer clock;
    clock.start();
    // Ticks every 200 ms until both folders are empty and no worker runs, bounded by 40 seconds.
    while ((!filesIn(m_values.vCaminhoPreparados).isEmpty()
            || !filesIn(m_values.vCaminhoTransmissao).isEmpty() || queue->activeWorkers() > 0)
           && clock.elapsed() < 40000) {
        queue->TimerEnviaArquivosTimer();
        QTest::qWait(200);
    }

    std::map<QString, int> landed;
    // Each landing must belong to a known package and sit beside a zip of that package's exact
    // size and hash.
    for (const FtpsTestServer::Landing &landing : server.landings()) {
        ++landed[landing.marker];
        const auto package = packages.find(landing.marker);
        QVERIFY2(package != packages.end(), qPrintable(landing.marker));
        QVERIFY2(landing.zipSize == package->second.first
                     && landing.zipSha256 == package->second.second,
                 qPrintable(QStringLiteral("%1 landed beside %2 of %3 bytes")
                                .arg(landing.marker)
                                .arg(landing.zipSize)
                                .arg(package->second.first)));
    }
    // Each marker landed exactly once: no package was lost or sent twice.
    for (const auto &[marker, package] : packages)
        QVERIFY2(landed[marker] == 1,
                 qPrintable(QStringLiteral("%1 landed %2 times").arg(marker).arg(landed[marker])));
    QVERIFY(filesIn(m_values.vCaminhoPreparados).isEmpty());
    QVERIFY(filesIn(m_values.vCaminhoTransmissao).isEmpty());
    QVERIFY(filesIn(m_values.vCaminhoRecusado).isEmpty());
}

void TestSendQueue::deliveryIsRecordedOnceBeforeThePackageGoes()
{
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    auto queue = makeQueue(server.port());
    const QString zip
        = makePackage(m_values.vCaminhoTransmissao, QStringLiteral("123456_01"), "2.1");
    const qint64 size = QFileInfo(zip).size();
    QSignalSpy delivered(queue.get(), &SendQueue::delivered);
    // The files are looked at the moment the record is made: they must still be there.
    bool filesThere = false;
    // The check runs when delivered is emitted, so it shows the record is made while both local
    // files still exist.
    connect(queue.get(), &SendQueue::delivered, this, [&] {
        filesThere
            = QFile::exists(zip) && QFile::exists(zip.chopped(4) + QStringLiteral("-pdf.txt"));
    });
    // One second earlier, to absorb the truncation of stored times to seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(sendOne(*queue));
    QVERIFY(filesIn(m_values.vCaminhoTransmissao).isEmpty());
    QVERIFY(filesThere);

    QCOMPARE(delivered.count(), 1);
    const Delivery signalled = delivered.front().at(0).value<Delivery>();
    const std::optional<Delivery> found
        = m_data->deliveries().find(QStringLiteral("123456_01.zip"));
    QVERIFY(found);
    QCOMPARE(signalled, *found);
    QCOMPARE(found->markerName, QStringLiteral("123456_01-pdf.txt"));
    QCOMPARE(found->version, QStringLiteral("2.1"));
    QCOMPARE(found->serverFolder, QStringLiteral("/ftp2/"));
    QCOMPARE(found->serverSize, size);
    QCOMPARE(found->attempts, 1);
    // Start and end times are ordered and fall within the test's run.
    QVERIFY(before <= found->uploadStarted && found->uploadStarted <= found->uploadEnded);
    QVERIFY(found->uploadEnded <= QDateTime::currentDateTime());
    // One delivery counted between the start date and today.
    QCOMPARE(m_data->deliveries().count({before.date(), QDate::currentDate(), QString()}), 1);
}

void TestSendQueue::unrecordedDeliveryKeepsItsFilesUntilRecorded()
{
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    auto queue = makeQueue(server.port());
    const QString zip
        = makePackage(m_values.vCaminhoTransmissao, QStringLiteral("123456_01"), "3.0");
    const qint64 size = QFileInfo(zip).size();
    QSignalSpy delivered(queue.get(), &SendQueue::delivered);
    queue->actIniciarEnvioExecute();
    queue->TimerEnviaArquivos().stop();
    m_validationTimer.stop();

    {
        // Another program holds the store for writing while the package is delivered.
        SqlConnection other;
        other.openSameStoreAs(m_data->connection());
        // BEGIN IMMEDIATE takes SQLite's write lock, so the queue cannot record the delivery while
        // it is held.
        other.executeBatch(QStringLiteral("BEGIN IMMEDIATE;"));
        // The upload itself succeeds, but no delivered signal comes, and both files stay in
        // Transmitir.
        QVERIFY(sendOne(*queue));
        QCOMPARE(server.landings().size(), 1);
        QCOMPARE(delivered.count(), 0);
        QCOMPARE(
            filesIn(m_values.vCaminhoTransmissao),
            (QStringList{QStringLiteral("123456_01-pdf.txt"), QStringLiteral("123456_01.zip")}));
        // Rolling back frees the store again; the delivery was never recorded.
        other.executeBatch(QStringLiteral("ROLLBACK;"));
    }
    QVERIFY(!m_data->deliveries().contains(QStringLiteral("123456_01.zip")));

    // The next pass finds the package delivered, records it and lets it go, without a word to
    // the server.
    QSignalSpy ended(queue.get(), &SendQueue::uploadEnded);
    // On this tick the package is found on the server and recorded; the landing count and the
    // bytes received show nothing was uploaded again.
    queue->TimerEnviaArquivosTimer();
    QVERIFY(ended.wait(30000));
    QVERIFY(ended.front().at(1).toBool());
    QVERIFY(filesIn(m_values.vCaminhoTransmissao).isEmpty());
    QCOMPARE(delivered.count(), 1);
    QCOMPARE(server.landings().size(), 1);
    QCOMPARE(server.bytesReceived(QStringLiteral("ftp3/123456_01.zip")), size);
    const std::optional<Delivery> found
        = m_data->deliveries().find(QStringLiteral("123456_01.zip"));
    QVERIFY(found);
    // Still one attempt, the upload made while the store was locked.
    QCOMPARE(found->attempts, 1);
    QCOMPARE(found->serverSize, size);
}

// QTEST_GUILESS_MAIN runs the cases with an event loop and no GUI, which the timers, queued calls
// and signal waits need; the moc include supports Q_OBJECT in this source file.
QTEST_GUILESS_MAIN(TestSendQueue)
#include "tst_sendqueue.moc"
