/*
 * Runs uploads against a local vsftpd over FTPS and checks, byte for byte, the files that land on
 * its disk. Each test builds its own VsftpdTestServer and skips when the server cannot start.
 * connectionTo points an UploadConnection at that server with the tests' authority and short
 * timeouts, and every TUploaderFiles worker in a test shares one UploadBridge. The first test runs
 * two rounds of ten concurrent workers. The second plants a partial remote copy and a journal, so
 * its single worker has to complete that copy with APPE.
 */
#include "FtpsTestServer.h"

#include "transmission/TUploaderFiles.h"
#include "transmission/UploadBridge.h"
#include "transmission/UploadJournal.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tramora;
using tramora::test::VsftpdTestServer;

namespace {

// The test server on this machine, trusted through the tests' own authority.
UploadConnection connectionTo(const VsftpdTestServer &server)
{
    UploadConnection connection
        = UploadConnection::forCentral({QStringLiteral("127.0.0.1"), server.port(), {}});
    connection.extraCaFile = test::TestCertificates::shared().caFile();
    // Ten-second bounds for a reply and for a stalled transfer. Both sit well inside the 60
    // seconds the tests wait for each worker to finish.
    connection.responseTimeoutSeconds = 10;
    connection.stallTimeoutSeconds = 10;
    return connection;
}

} // namespace

class TestVsftpd final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tenWorkersInParallelReuseTheirTlsSessions();
    void resumesTheCopyItWasCutOffFrom();
};

void TestVsftpd::initTestCase()
{
    // Both servers present certificates from this authority and the clients trust it, so without
    // it no test below can get a connection through.
    QVERIFY(test::TestCertificates::shared().isValid());
}

void TestVsftpd::tenWorkersInParallelReuseTheirTlsSessions()
{
    VsftpdTestServer server;
    if (!server.isRunning())
        QSKIP("vsftpd cannot run here (it needs a private mount namespace)");

    QTemporaryDir local;
    const UploadConnection connection = connectionTo(server);
    // All twenty workers of both rounds share this one bridge, and its notices are dropped. The
    // only evidence of success is the worker state and the bytes on the server.
    auto bridge = std::make_shared<UploadBridge>(this, [](const UploadNotice &) {});

    // Two rounds: each worker opens a data connection for its ZIP and one for its marker on
    // one control connection, and vsftpd refuses any that does not resume the control
    // connection's TLS session.
    for (int round = 0; round < 2; ++round) {
        // Declared before the guard, so it is destroyed after the guard. When a check fails, the
        // guard therefore closes the bridge while the workers still exist.
        std::vector<std::unique_ptr<TUploaderFiles>> workers;
        // QVERIFY and QCOMPARE return from the function on failure, and this guard runs on that
        // early return. The bridge is closed only then; a passing round leaves it open for the
        // next round.
        const auto releaseOnFailure = qScopeGuard([&] {
            if (QTest::currentTestFailed())
                bridge->close();
        });
        QStringList bases;
        // A failing test lets its waiting workers go before they are destroyed.
        for (int i = 0; i < 10; ++i) {
            // Names stay unique across rounds: round 1, worker 3 gives "123456_13". The second
            // round therefore writes new remote files instead of overwriting the first round's.
            const QString base = QStringLiteral("123456_%1%2").arg(round).arg(i);
            bases << base;
            const QString zip = local.filePath(base + QStringLiteral(".zip"));
            const QString txt = local.filePath(base + QStringLiteral("-pdf.txt"));
            // Each worker's size differs (2 MiB plus i bytes), and so does its seed: round*10+i
            // runs 0 to 9, then 10 to 19. A transfer landing under the wrong name therefore cannot
            // compare equal.
            QVERIFY(
                test::writePattern(zip, 2 * 1024 * 1024 + i, static_cast<quint32>(round * 10 + i)));
            QFile marker(txt);
            QVERIFY(marker.open(QIODevice::WriteOnly));
            // A version line ending in CR LF. The server's copy is later compared with these exact
            // five bytes.
            marker.write("3.0\r\n");
            marker.close();
            workers.push_back(std::make_unique<TUploaderFiles>(
                base, txt, zip, QStringLiteral("/ftp3/"), connection, bridge));
        }
        for (auto &worker : workers) {
            // Polls one worker at a time, processing events meanwhile, for at most 60 s per
            // worker.
            QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 60000);
            // On failure the message carries the worker's caption, its failure reason and the last
            // 3000 characters of the vsftpd log, where a refused data connection would be
            // recorded.
            QVERIFY2(worker->succeeded(),
                     qPrintable(worker->FCaption() + u' ' + worker->failureReason() + u'\n'
                                + server.log().right(3000)));
        }
        for (const QString &base : bases) {
            // An upload to "/ftp3/" is looked for in the server's ftp3 folder, and its content
            // must equal the local ZIP.
            QCOMPARE(test::readBytes(
                         server.remotePath(QStringLiteral("ftp3"), base + QStringLiteral(".zip"))),
                     test::readBytes(local.filePath(base + QStringLiteral(".zip"))));
            QCOMPARE(test::readBytes(server.remotePath(QStringLiteral("ftp3"),
                                                       base + QStringLiteral("-pdf.txt"))),
                     QByteArray("3.0\r\n"));
        }
    }
}

void TestVsftpd::resumesTheCopyItWasCutOffFrom()
{
    VsftpdTestServer server;
    if (!server.isRunning())
        QSKIP("vsftpd cannot run here (it needs a private mount namespace)");
    QTemporaryDir local;
    const QString base = QStringLiteral("123456_01");
    const QString zip = local.filePath(base + QStringLiteral(".zip"));
    const QString txt = local.filePath(base + QStringLiteral("-pdf.txt"));
    // 2 MiB plus 5 bytes is 2,097,157 bytes. A third of that is 699,052 bytes, a partial copy that
    // does not end on a power-of-two boundary.
    QVERIFY(test::writePattern(zip, 2 * 1024 * 1024 + 5, 5));
    QFile marker(txt);
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("3.0\r\n");
    marker.close();
    const QByteArray bytes = test::readBytes(zip);
    // An earlier attempt of ours got a third of it there.
    QFile copy(server.remotePath(QStringLiteral("ftp3"), base + QStringLiteral(".zip")));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(bytes.left(bytes.size() / 3));
    copy.close();
    // The worker's resume has to append to this file, so the test sets its permissions on the host
    // before the worker connects.
    QVERIFY(test::setHostPermissions(copy.fileName(), QFileDevice::Permissions(0x6666)));
    // The journal is written for the local ZIP's path. It records that the upload had reached the
    // ZIP stage and the ZIP's full size, so the worker can tell that the remote copy is short.
    UploadJournal journal;
    journal.stage = UploadJournal::Stage::Zip;
    journal.zipSize = bytes.size();
    QVERIFY(journal.write(zip));

    const UploadConnection connection = connectionTo(server);
    auto bridge = std::make_shared<UploadBridge>(this, [](const UploadNotice &) {});
    TUploaderFiles worker(base, txt, zip, QStringLiteral("/ftp3/"), connection, bridge);
    QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 60000);
    QVERIFY2(worker.succeeded(), qPrintable(worker.failureReason() + server.log().right(3000)));
    // The remote file must end up equal to the whole source. Together with APPE in the log, this
    // shows the worker added the missing two thirds to the third already there.
    QCOMPARE(test::readBytes(copy.fileName()), bytes);
    QVERIFY2(server.log().contains(QStringLiteral("APPE")), qPrintable(server.log().right(3000)));
}

QTEST_GUILESS_MAIN(TestVsftpd)
#include "tst_vsftpd.moc"
