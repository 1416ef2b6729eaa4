/*
 * Drives the upload worker (TUploaderFiles) end to end against a local FTPS test server, checking
 * what the server ends up holding, how many ZIP bytes reach it, whether a marker "lands", and
 * which notices arrive through the UploadBridge callback. Each test gets a fresh temporary folder
 * with a ZIP of 3 MiB plus 17 bytes and a marker holding "3.0\r\n", both named after one caption.
 * Tests construct a worker with startWorker, poll it with waitForEnd, then inspect the worker
 * result, the server state, the collected notices and the on-disk UploadJournal. Retry tests seed
 * the server and the journal first, so each run starts from a chosen earlier state.
 */
#include "FtpsTestServer.h"

#include "batch/PackageWriter.h"
#include "transmission/TUploaderFiles.h"
#include "transmission/UploadBridge.h"
#include "transmission/UploadJournal.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tramora;
using tramora::test::FtpsTestServer;

namespace {

// Shared base name for the local ZIP, the local marker and their remote copies, so every test
// builds the same file names from it.
const QString caption = QStringLiteral("123456_13122021090507042");

} // namespace

// QtTest fixture whose slots run in declaration order, with init and cleanup wrapped around each
// test slot and initTestCase run once before all of them.
class TestUploader final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sendsZipThenMarkerWithNotices();
    void storesFromFirstByteOverWhatServerHolds_data();
    void storesFromFirstByteOverWhatServerHolds();
    void failureLeavesFilesAndIsNotReportedAsSuccess_data();
    void failureLeavesFilesAndIsNotReportedAsSuccess();
    void closingTheBridgeReleasesAStalledWorker();
    void linkCutTwiceResumesWhatTheServerHolds();
    void markerRefusedBeforeItsBytesGoesAgainAtOnce();
    void serverRefusingToAppendGetsTheWholeZip();
    void retryWritesOnlyWhatCannotHarmTheCentral_data();
    void retryWritesOnlyWhatCannotHarmTheCentral();
    void deliveryTellsWhatWentAndHowOften();

private:
    // Builds a connection to the given test server with test-sized timeouts; tests change single
    // fields of the result for their cases.
    UploadConnection connectionTo(const FtpsTestServer &server) const;
    // Creates a worker for the fixture's caption, marker and ZIP; deliveryRecorded is passed
    // straight to the worker and feeds the "delivery recorded" rows of the retry table.
    std::unique_ptr<TUploaderFiles> startWorker(const UploadConnection &connection,
                                                const QString &folder = QStringLiteral("/ftp3/"),
                                                bool deliveryRecorded = false);
    // Returns whether the worker finished within ms milliseconds; false means the time ran out.
    bool waitForEnd(TUploaderFiles &worker, int ms = 60000);

    std::unique_ptr<QTemporaryDir> m_local;
    // Shared with every worker the fixture creates, so closing it reaches any worker still
    // running.
    std::shared_ptr<UploadBridge> m_bridge;
    // Every notice the bridge delivered since the last clear, in arrival order; tests clear it
    // between runs when they only care about the last one.
    std::vector<UploadNotice> m_notices;
    QString m_zip;
    QString m_txt;
};

void TestUploader::initTestCase()
{
    // Stops the whole run early if the test certificate material is unusable, since every
    // connection depends on it.
    QVERIFY(test::TestCertificates::shared().isValid());
}

void TestUploader::init()
{
    // A new temporary folder per test keeps journals and files from one test from reaching the
    // next.
    m_local = std::make_unique<QTemporaryDir>();
    m_notices.clear();
    // The callback appends each notice, so m_notices is the only record tests read; the bridge is
    // rebuilt per test, so earlier workers cannot add to it.
    m_bridge = std::make_shared<UploadBridge>(
        this, [this](const UploadNotice &notice) { m_notices.push_back(notice); });
    m_zip = m_local->filePath(caption + QStringLiteral(".zip"));
    m_txt = m_local->filePath(caption + QStringLiteral("-pdf.txt"));
    // 3 MiB plus 17 bytes is deliberately not a round size; the retry table repeats this figure as
    // `whole`, so the two must change together.
    QVERIFY(test::writePattern(m_zip, 3 * 1024 * 1024 + 17, 7));
    QFile marker(m_txt);
    QVERIFY(marker.open(QIODevice::WriteOnly));
    // The marker's single line is what deliveryTellsWhatWentAndHowOften later expects as the
    // delivery version "3.0"; the QFile closes when it leaves scope.
    marker.write("3.0\r\n");
}

void TestUploader::cleanup()
{
    // The bridge is closed before it is released and before the temporary folder is removed, so a
    // worker still running is released before its files vanish.
    m_bridge->close();
    m_bridge.reset();
    m_local.reset();
}

UploadConnection TestUploader::connectionTo(const FtpsTestServer &server) const
{
    // Loopback host with the server's own port; extraCaFile lets the worker trust the test
    // server's certificate.
    UploadConnection connection
        = UploadConnection::forCentral({QStringLiteral("127.0.0.1"), server.port(), {}});
    connection.extraCaFile = test::TestCertificates::shared().caFile();
    // Short response and stall timeouts keep failure rows well under the 20-second bound checked
    // in the failure test.
    connection.responseTimeoutSeconds = 5;
    connection.stallTimeoutSeconds = 2;
    return connection;
}

std::unique_ptr<TUploaderFiles> TestUploader::startWorker(const UploadConnection &connection,
                                                          const QString &folder,
                                                          bool deliveryRecorded)
{
    // The shown tests never start the worker themselves: they construct it here and go straight to
    // waiting on it.
    return std::make_unique<TUploaderFiles>(caption, m_txt, m_zip, folder, connection, m_bridge,
                                            deliveryRecorded);
}

bool TestUploader::waitForEnd(TUploaderFiles &worker, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // qWait keeps processing events while it sleeps, so notices posted to the bridge during the
    // upload are delivered as they come.
    while (!worker.isFinished() && clock.elapsed() < ms)
        QTest::qWait(20);
    // One more event pass delivers notices posted just before the worker finished, before the
    // caller reads m_notices.
    QCoreApplication::processEvents();
    return worker.isFinished();
}

void TestUploader::sendsZipThenMarkerWithNotices()
{
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    auto worker = startWorker(connectionTo(server));
    QVERIFY(waitForEnd(*worker));
    QVERIFY2(worker->succeeded(), qPrintable(worker->failureReason() + server.log()));

    QCOMPARE(test::readBytes(
                 server.remotePath(QStringLiteral("ftp3"), caption + QStringLiteral(".zip"))),
             test::readBytes(m_zip));
    QCOMPARE(test::readBytes(
                 server.remotePath(QStringLiteral("ftp3"), caption + QStringLiteral("-pdf.txt"))),
             QByteArray("3.0\r\n"));
    // Only the /ftp3/ folder given to startWorker may receive the package; a copy under ftp2 would
    // mean the wrong folder was used.
    QVERIFY(!QFile::exists(
        server.remotePath(QStringLiteral("ftp2"), caption + QStringLiteral(".zip"))));
    // The worker itself never deletes: that is the queue's answer to the success notice.
    QVERIFY(QFile::exists(m_zip));

    // Begin, progress and end for the ZIP, then for the marker, then finished.
    QList<int> kinds;
    // Collapses runs of equal kinds, so any number of progress notices counts once and only the
    // order of phases is compared.
    for (const UploadNotice &notice : m_notices) {
        QCOMPARE(notice.caption, caption);
        if (kinds.isEmpty() || kinds.last() != notice.kind)
            kinds << notice.kind;
    }
    QCOMPARE(kinds, (QList<int>{1, 2, 3, 1, 2, 3, 4}));
    QCOMPARE(m_notices.front().bytes, QFileInfo(m_zip).size());
    // With no remote copy the first notice reports -1 as the server-side size; the overwrite test
    // expects the stale size here instead.
    QCOMPARE(m_notices.front().remoteSize, -1);
    QCOMPARE(m_notices.front().message, QStringLiteral("Iniciando Envio do Arquvo"));
    // The first kind 3 ends the ZIP phase, so the notice just before it is the ZIP's last progress
    // report, which must show the full size and a positive rate.
    const auto lastZipProgress = std::find_if(m_notices.begin(), m_notices.end(),
                                              [](const UploadNotice &n) { return n.kind == 3; });
    QCOMPARE(std::prev(lastZipProgress)->bytes, QFileInfo(m_zip).size());
    QCOMPARE(std::prev(lastZipProgress)->message, QStringLiteral(" do Arquivo sendo enviado"));
    QVERIFY(std::prev(lastZipProgress)->rate > 0);
    QCOMPARE(m_notices.back().message, QStringLiteral("Arquivo Enviado com Sucesso"));
    // The final notice carries both local paths, which the success handler needs to find the files
    // it removes.
    QCOMPARE(m_notices.back().fileNameZIP, m_zip);
    QCOMPARE(m_notices.back().fileNameTXT, m_txt);
}

void TestUploader::storesFromFirstByteOverWhatServerHolds_data()
{
    QTest::addColumn<qint64>("remoteSize");
    // The three rows cover a remote copy that is shorter than, the same size as and longer than
    // the local ZIP; the same-size row shows that a matching size alone is not taken as a matching
    // copy.
    QTest::newRow("shorter copy") << qint64(1024 * 1024);
    QTest::newRow("same size, other bytes") << qint64(3 * 1024 * 1024 + 17);
    QTest::newRow("larger copy") << qint64(5 * 1024 * 1024);
}

void TestUploader::storesFromFirstByteOverWhatServerHolds()
{
    QFETCH(qint64, remoteSize);
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    const QString remote
        = server.remotePath(QStringLiteral("ftp3"), caption + QStringLiteral(".zip"));
    // Seed 99 differs from the local ZIP's seed 7, so the remote bytes differ even where the size
    // matches.
    QVERIFY(test::writePattern(remote, remoteSize, 99));
    QFile staleMarker(
        server.remotePath(QStringLiteral("ftp3"), caption + QStringLiteral("-pdf.txt")));
    QVERIFY(staleMarker.open(QIODevice::WriteOnly));
    // A stale marker with different content must be replaced by the local one, not left in place
    // or appended to.
    staleMarker.write("2.0\r\nleft over from an earlier attempt\r\n");
    staleMarker.close();

    auto worker = startWorker(connectionTo(server));
    QVERIFY(waitForEnd(*worker));
    QVERIFY2(worker->succeeded(), qPrintable(worker->failureReason()));
    QCOMPARE(test::readBytes(remote), test::readBytes(m_zip));
    QCOMPARE(test::readBytes(staleMarker.fileName()), QByteArray("3.0\r\n"));
    // The first notice reports the size the server held before the upload began.
    QCOMPARE(m_notices.front().remoteSize, remoteSize);
}

void TestUploader::failureLeavesFilesAndIsNotReportedAsSuccess_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("perm");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("remoteFolders");
    QTest::addColumn<bool>("trustServer");
    QTest::addColumn<QString>("proxyTipo");

    // Baseline values; each row changes one of them to cause exactly one failure, and `none`
    // leaves fault and proxy unset.
    const QString good = QStringLiteral("Lmv#472");
    const QString all = QStringLiteral("elradfmw");
    const QString none;
    QTest::newRow("login refused")
        << QStringLiteral("other") << all << none << true << true << none;
    QTest::newRow("missing remote folder") << good << all << none << false << true << none;
    QTest::newRow("untrusted certificate") << good << all << none << true << false << none;
    QTest::newRow("store refused") << good << QStringLiteral("elr") << none << true << true << none;
    QTest::newRow("server killed in the ZIP")
        << good << all << QStringLiteral("die") << true << true << none;
    QTest::newRow("server stalls in the ZIP")
        << good << all << QStringLiteral("stall") << true << true << none;
    QTest::newRow("ZIP truncated, success claimed")
        << good << all << QStringLiteral("truncate") << true << true << none;
    QTest::newRow("proxy method without TLS support")
        << good << all << none << true << true << QStringLiteral("2");
}

void TestUploader::failureLeavesFilesAndIsNotReportedAsSuccess()
{
    QFETCH(QString, password);
    QFETCH(QString, perm);
    QFETCH(QString, fault);
    QFETCH(bool, remoteFolders);
    QFETCH(bool, trustServer);
    QFETCH(QString, proxyTipo);

    FtpsTestServer::Options options;
    options.password = password;
    options.perm = perm;
    options.fault = fault;
    // Faults fire 256 KiB into the ZIP, well before its 3 MiB end, so the package is always
    // partial when they strike.
    options.faultBytes = 256 * 1024;
    options.remoteFolders = remoteFolders;
    FtpsTestServer server(options);
    QVERIFY(server.isRunning());
    const QByteArray zipBytes = test::readBytes(m_zip);

    UploadConnection connection = connectionTo(server);
    // Without the extra CA file the worker has no way to verify the test server's certificate,
    // which is the "untrusted certificate" row.
    if (!trustServer)
        connection.extraCaFile.clear();
    // Only the proxy row sets a proxy; it points at loopback port 3128 with the row's Tipo value.
    if (!proxyTipo.isEmpty()) {
        connection.proxy.Host = QStringLiteral("127.0.0.1");
        connection.proxy.Porta = QStringLiteral("3128");
        connection.proxy.Tipo = proxyTipo;
    }
    QElapsedTimer clock;
    clock.start();
    auto worker = startWorker(connection);
    QVERIFY(waitForEnd(*worker, 30000));
    // Each failure must end within 20 seconds even though the wait allows 30; with the 2-second
    // stall timeout, the stall row is expected to end on its own.
    QVERIFY(clock.elapsed() < 20000);

    QVERIFY(!worker->succeeded());
    QVERIFY(!worker->failureReason().isEmpty());
    QVERIFY(!m_notices.empty());
    // The last notice must be a failure with this exact message, and the loop below rules out any
    // success notice along the way.
    QCOMPARE(m_notices.back().kind, UploadNotice::Failed);
    QCOMPARE(m_notices.back().message, QStringLiteral("Falha na Conexao "));
    for (const UploadNotice &notice : m_notices)
        QVERIFY(notice.kind != UploadNotice::Finished);
    // Local files are untouched on failure, so a later run can still send them.
    QCOMPARE(test::readBytes(m_zip), zipBytes);
    QVERIFY(QFile::exists(m_txt));
    // The central acts on the marker: it must never stand beside a broken package.
    QVERIFY(!QFile::exists(
        server.remotePath(QStringLiteral("ftp3"), caption + QStringLiteral("-pdf.txt"))));
}

void TestUploader::closingTheBridgeReleasesAStalledWorker()
{
    FtpsTestServer::Options options;
    options.fault = QStringLiteral("stall");
    FtpsTestServer server(options);
    QVERIFY(server.isRunning());
    UploadConnection connection = connectionTo(server);
    // A 120-second stall timeout rules out the worker's own stall detection as what ends this
    // test.
    connection.stallTimeoutSeconds = 120;
    auto worker = startWorker(connection);
    // A progress notice shows ZIP bytes are already flowing and the server is stalling them before
    // the bridge is closed.
    QTRY_VERIFY_WITH_TIMEOUT(!m_notices.empty() && m_notices.back().kind == UploadNotice::Progress,
                             20000);
    QElapsedTimer clock;
    clock.start();
    m_bridge->close();
    QVERIFY(worker->wait(10000));
    // Closing the bridge must free the worker within 5 seconds even though the transfer is stuck.
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(!worker->succeeded());
}

void TestUploader::linkCutTwiceResumesWhatTheServerHolds()
{
    const qint64 size = QFileInfo(m_zip).size();
    FtpsTestServer::Options cutting;
    // Each of the first two connections is cut halfway through the ZIP.
    cutting.cutAfter = size / 2;
    cutting.cuts = 2;
    FtpsTestServer server(cutting);
    QVERIFY(server.isRunning());
    const QString remote = caption + QStringLiteral(".zip");

    for (int attempt = 1; attempt <= 2; ++attempt) {
        auto worker = startWorker(connectionTo(server));
        QVERIFY(waitForEnd(*worker));
        QVERIFY2(!worker->succeeded(), qPrintable(QString::number(attempt)));
    }
    // No marker may have landed after the failed attempts, since the ZIP on the server was never
    // whole.
    QVERIFY(server.landings().isEmpty());
    m_notices.clear();
    auto worker = startWorker(connectionTo(server));
    QVERIFY(waitForEnd(*worker));
    QVERIFY2(worker->succeeded(), qPrintable(worker->failureReason() + server.log()));

    QCOMPARE(test::readBytes(server.remotePath(QStringLiteral("ftp3"), remote)),
             test::readBytes(m_zip));
    const qint64 received = server.bytesReceived(QStringLiteral("ftp3/") + remote);
    // The bound is 1.2 times the size, 3 774 894 bytes for the 3 145 745-byte ZIP; resending the
    // ZIP from its first byte on the final attempt would add a full size to the halves already
    // received and go past it.
    QVERIFY2(received < size * 12 / 10,
             qPrintable(QStringLiteral("%1 bytes received for %2").arg(received).arg(size)));
    QCOMPARE(server.landings().size(), 1);
    // Exactly one landing, and it saw the complete ZIP.
    QCOMPARE(server.landings().front().zipSize, size);
}

void TestUploader::markerRefusedBeforeItsBytesGoesAgainAtOnce()
{
    FtpsTestServer::Options refusing;
    // The server refuses the first marker store before any of its bytes arrive.
    refusing.refuseMarkers = 1;
    FtpsTestServer server(refusing);
    QVERIFY(server.isRunning());
    UploadConnection connection = connectionTo(server);
    // An hour-long landing window means any wait for that marker would outlast the test, so the
    // immediate success below shows a refused marker is not waited on.
    connection.markerLandingSeconds = 3600;
    auto worker = startWorker(connection);
    QVERIFY(waitForEnd(*worker));
    QVERIFY(!worker->succeeded());

    // No byte of it left: it cannot land, so nothing waits for it, and the ZIP stays as it is.
    worker = startWorker(connection);
    QVERIFY(waitForEnd(*worker));
    QVERIFY2(worker->succeeded(), qPrintable(worker->failureReason()));
    const QString zipName = QStringLiteral("ftp3/") + caption + QStringLiteral(".zip");
    // The ZIP's bytes arrived once in total: the second run sent only the marker.
    QCOMPARE(server.bytesReceived(zipName), QFileInfo(m_zip).size());
    QCOMPARE(server.landings().size(), 1);
}

void TestUploader::serverRefusingToAppendGetsTheWholeZip()
{
    FtpsTestServer::Options noAppend;
    // This permission string drops one letter from the full set used elsewhere; the test expects a
    // half copy on such a server to be replaced by the whole ZIP.
    noAppend.perm = QStringLiteral("elrdfmw");
    FtpsTestServer server(noAppend);
    QVERIFY(server.isRunning());
    const QByteArray bytes = test::readBytes(m_zip);
    const QString remote
        = server.remotePath(QStringLiteral("ftp3"), caption + QStringLiteral(".zip"));
    QFile copy(remote);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(bytes.left(bytes.size() / 2));
    copy.close();
    // The journal is written beside the local ZIP and records an interrupted ZIP stage of this
    // size, so the worker sees its own half-sent copy.
    UploadJournal journal;
    journal.stage = UploadJournal::Stage::Zip;
    journal.zipSize = bytes.size();
    QVERIFY(journal.write(m_zip));

    auto worker = startWorker(connectionTo(server));
    QVERIFY(waitForEnd(*worker));
    QVERIFY2(worker->succeeded(), qPrintable(worker->failureReason()));
    QCOMPARE(test::readBytes(remote), bytes);
    QCOMPARE(server.landings().size(), 1);
}

void TestUploader::retryWritesOnlyWhatCannotHarmTheCentral_data()
{
    using Stage = UploadJournal::Stage;
    // Each row fixes the journal, the remote files and the delivery record, then states the
    // expected result, the ZIP bytes sent and whether a marker lands.
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<bool>("markerTried");
    // Since the unconfirmed marker store began.
    QTest::addColumn<int>("secondsAgo");
    // What the server holds: the ZIP's bytes (-1: none, else the first bytes of ours), and
    // whether the whole marker stands beside it.
    QTest::addColumn<qint64>("remoteZip");
    QTest::addColumn<bool>("remoteMarker");
    // Whether the journal of deliveries holds the package.
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<bool>("succeeds");
    // The ZIP's bytes that reach the server (-1: the rest of the file from remoteZip on).
    QTest::addColumn<qint64>("zipBytesSent");
    QTest::addColumn<bool>("markerLands");

    // `whole` and `half` match the fixture's ZIP; `rest` is a sentinel turned into the remaining
    // byte count below, e.g. 3 145 745 − 1 572 872 = 1 572 873 bytes for "our ZIP cut off".
    const qint64 whole = 3 * 1024 * 1024 + 17;
    const qint64 half = whole / 2;
    const qint64 rest = -1;
    QTest::newRow("marker landed")
        << Stage::Marker << true << 5 << whole << true << false << true << qint64(0) << false;
    QTest::newRow("package taken as its marker landed")
        << Stage::Marker << true << 5 << qint64(-1) << false << false << true << qint64(0) << false;
    // Five seconds is inside the 60-second landing window set below, so these rows expect nothing
    // written and a failed run.
    QTest::newRow("marker may still land")
        << Stage::Marker << true << 5 << whole << false << false << false << qint64(0) << false;
    QTest::newRow("ZIP cut beside a marker that may still land")
        << Stage::Marker << true << 5 << half << false << false << false << qint64(0) << false;
    // 3600 seconds is past that window, so the marker is sent again; a ZIP that is no longer whole
    // is sent again in full first.
    QTest::newRow("marker never landed")
        << Stage::Marker << true << 3600 << whole << false << false << true << qint64(0) << true;
    QTest::newRow("marker never landed, ZIP no longer whole")
        << Stage::Marker << true << 3600 << half << false << false << true << whole << true;
    QTest::newRow("our ZIP cut off")
        << Stage::Zip << false << 0 << half << false << false << true << rest << true;
    QTest::newRow("our ZIP whole, marker never sent")
        << Stage::Zip << false << 0 << whole << false << false << true << qint64(0) << true;
    // Once a marker was tried, a half ZIP is sent in full (`whole`) rather than resumed from its
    // cut.
    QTest::newRow("our ZIP cut off after a marker was tried")
        << Stage::Zip << true << 0 << half << false << false << true << whole << true;
    QTest::newRow("someone else's copy")
        << Stage::None << false << 0 << half << false << false << true << whole << true;
    QTest::newRow("delivered, files left behind") << Stage::Delivered << true << 0 << qint64(-1)
                                                  << false << false << true << qint64(0) << false;
    // Files of the package's sizes with no upload record: a run whose record was lost, or
    // files that are not ours. Only the journal of deliveries tells the package arrived.
    QTest::newRow("whole copies, delivery recorded")
        << Stage::None << false << 0 << whole << true << true << true << qint64(0) << false;
    QTest::newRow("whole copies, no delivery recorded")
        << Stage::None << false << 0 << whole << true << false << true << whole << true;
    QTest::newRow("our ZIP and a marker whole, delivery recorded")
        << Stage::Zip << false << 0 << whole << true << true << true << qint64(0) << false;
    QTest::newRow("our ZIP and a marker whole, no delivery recorded")
        << Stage::Zip << false << 0 << whole << true << false << true << whole << true;
}

void TestUploader::retryWritesOnlyWhatCannotHarmTheCentral()
{
    QFETCH(UploadJournal::Stage, stage);
    QFETCH(bool, markerTried);
    QFETCH(int, secondsAgo);
    QFETCH(qint64, remoteZip);
    QFETCH(bool, remoteMarker);
    QFETCH(bool, recorded);
    QFETCH(bool, succeeds);
    QFETCH(qint64, zipBytesSent);
    QFETCH(bool, markerLands);

    FtpsTestServer server;
    QVERIFY(server.isRunning());
    const QByteArray zipBytes = test::readBytes(m_zip);
    const QString zipName = caption + QStringLiteral(".zip");
    const QString markerName = caption + QStringLiteral("-pdf.txt");
    if (remoteZip >= 0) {
        QFile copy(server.remotePath(QStringLiteral("ftp3"), zipName));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(zipBytes.left(remoteZip));
    }
    if (remoteMarker) {
        QFile copy(server.remotePath(QStringLiteral("ftp3"), markerName));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(test::readBytes(m_txt));
    }
    UploadJournal journal;
    journal.stage = stage;
    journal.zipSize = zipBytes.size();
    journal.markerTried = markerTried;
    // Only the marker stage carries a start time; it places the attempt 5 or 3600 seconds in the
    // past.
    if (stage == UploadJournal::Stage::Marker)
        journal.markerStartedAt = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo);
    QVERIFY(journal.write(m_zip));

    UploadConnection connection = connectionTo(server);
    // A 60-second window splits the 5-second rows, which still wait, from the 3600-second rows,
    // which give up on the marker.
    connection.markerLandingSeconds = 60;
    auto worker = startWorker(connection, QStringLiteral("/ftp3/"), recorded);
    QVERIFY(waitForEnd(*worker));
    QCOMPARE(worker->succeeded(), succeeds);
    // Turns the `rest` sentinel into the count of bytes from remoteZip to the end of the local
    // ZIP.
    if (zipBytesSent < 0)
        zipBytesSent = zipBytes.size() - remoteZip;
    QCOMPARE(server.bytesReceived(QStringLiteral("ftp3/") + zipName), zipBytesSent);
    QCOMPARE(server.landings().size(), markerLands ? 1 : 0);
    if (markerLands)
        QCOMPARE(server.landings().front().zipSize, qint64(zipBytes.size()));
    // What may still land or has landed is never written over.
    if (!markerLands && remoteZip >= 0)
        QCOMPARE(test::readBytes(server.remotePath(QStringLiteral("ftp3"), zipName)).size(),
                 remoteZip);
    // The journal is read back by ZIP path and size; success must move it to Delivered, and
    // failure must leave the seeded stage.
    const UploadJournal after = UploadJournal::read(m_zip, zipBytes.size());
    QCOMPARE(after.stage, succeeds ? UploadJournal::Stage::Delivered : stage);
}

void TestUploader::deliveryTellsWhatWentAndHowOften()
{
    // A package as the batch run writes it: the index and its document.
    const QString index = m_local->filePath(caption + QStringLiteral(".xml"));
    const QString document = m_local->filePath(caption + QStringLiteral(".pdf"));
    QVERIFY(test::writePattern(index, 5000, 3));
    QVERIFY(test::writePattern(document, 400000, 4));
    // Builds a real ZIP from the index and document, so the delivery can list its entries.
    QVERIFY(CompactaArquivos(m_zip, {index, document}, 1));
    const qint64 size = QFileInfo(m_zip).size();
    FtpsTestServer::Options cutting;
    cutting.cutAfter = size / 2;
    // One cut: the first run fails halfway, the second completes, and the third finds the package
    // already delivered.
    cutting.cuts = 1;
    FtpsTestServer server(cutting);
    QVERIFY(server.isRunning());

    // One-second margins around the runs bound the delivery's start and end times.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // Each worker stands for a run of the program: what they count is kept with the package.
    for (int run = 1; run <= 3; ++run) {
        m_notices.clear();
        auto worker = startWorker(connectionTo(server), QStringLiteral("/ftp3/"));
        QVERIFY(waitForEnd(*worker));
        // Only the first run fails; both later runs must succeed.
        QCOMPARE(worker->succeeded(), run > 1);
    }
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    // The third found the package delivered and reports it as the second did, without a
    // word to the server.
    QCOMPARE(server.landings().size(), 1);
    // The third run was cleared before it started and posts only its Finished notice.
    QCOMPARE(m_notices.size(), std::size_t(1));
    const Delivery &delivery = m_notices.back().delivery;
    QCOMPARE(m_notices.back().kind, UploadNotice::Finished);
    QCOMPARE(delivery.packageName, caption + QStringLiteral(".zip"));
    QCOMPARE(delivery.markerName, caption + QStringLiteral("-pdf.txt"));
    QCOMPARE(delivery.version, QStringLiteral("3.0"));
    QCOMPARE(delivery.serverFolder, QStringLiteral("/ftp3/"));
    QCOMPARE(delivery.serverSize, size);
    // Two attempts: the failed run and the successful one, with the third run not counted.
    QCOMPARE(delivery.attempts, 2);
    QVERIFY(before <= delivery.uploadStarted);
    QVERIFY(delivery.uploadStarted <= delivery.uploadEnded);
    QVERIFY(delivery.uploadEnded <= after);
    // Entries are expected in the order given to CompactaArquivos, with the sizes written above.
    QCOMPARE(delivery.files,
             (QList<DeliveredFile>{{caption + QStringLiteral(".xml"), 5000, true},
                                   {caption + QStringLiteral(".pdf"), 400000, false}}));
}

// Runs the fixture without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUploader)
#include "tst_uploader.moc"
