/*
 * Checks that the send process in automatic mode, killed or asked to end at any moment, loses no
 * act and sends or records none twice. Each test drives the send_driver program as a child process
 * against an FtpsTestServer. The first drops 120 sets and restarts the driver again and again,
 * killing it after a random delay or asking it to end, until one run reports "done". It then
 * compares what reached the server, the workspace folders and the delivery journal with what was
 * dropped. The second holds the database's write lock while a marker lands, kills the driver, and
 * checks that later runs record the delivery once and upload nothing again.
 */
#include "BatchFixture.h"
#include "FtpsTestServer.h"
#include "IndexFixture.h"
#include "TestSupport.h"

#include "batch/PackageWriter.h"
#include "store/DataModule.h"
#include "store/DatabasePassword.h"
#include "store/SqlConnection.h"
#include "transmission/UploadJournal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <set>

using namespace tramora;
using tramora::test::BatchFixture;
using tramora::test::FtpsTestServer;
using tramora::test::IndexFixture;

namespace {

// Every sixth set is made invalid, so 20 of the 120 must be refused and 100 must arrive.
constexpr int setCount = 120;
// After this many kills, each further run gets up to 240 s to finish the work.
constexpr int maxKills = 40;

void writeFile(const QString &path, const QByteArray &content)
{
    // A failed open fails the test and leaves the file unwritten.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The bytes written to the drop folders, kept so each package at the central can be matched back
// to its set.
struct DroppedSet
{
    QByteArray index;
    QByteArray document;
    bool valid = true;
};

// Writes XML/atoN.xml and PDF/atoN.pdf for n from 1 to setCount. NumeroAto=n makes every index
// unique. The sets with n = 6, 12, … 120 get a foreign CnjCartorio so that validation refuses
// them.
std::vector<DroppedSet> dropSets(const QString &workspace)
{
    std::vector<DroppedSet> sets;
    QDir().mkpath(workspace + QStringLiteral("/XML"));
    QDir().mkpath(workspace + QStringLiteral("/PDF"));
    for (int n = 1; n <= setCount; ++n) {
        DroppedSet set;
        const QString number = QString::number(n);
        QStringList overrides{QStringLiteral("NumeroAto=") + number};
        set.valid = n % 6 != 0;
        if (!set.valid)
            overrides << QStringLiteral("CnjCartorio=654321");
        set.index = IndexFixture::indexXml(overrides).toUtf8();
        set.document = "%PDF-1.4\n%set " + number.toLatin1() + "\n";
        // The document grows by 331 bytes per set and its noise is seeded with n, so each one
        // differs and can be rebuilt: set 1 carries 60331 noise bytes.
        QByteArray noise(60000 + n * 331, Qt::Uninitialized);
        QRandomGenerator(n).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        set.document.append(noise);
        const QString base = QStringLiteral("ato") + number;
        writeFile(workspace + QStringLiteral("/XML/") + base + QStringLiteral(".xml"), set.index);
        writeFile(workspace + QStringLiteral("/PDF/") + base + QStringLiteral(".pdf"),
                  set.document);
        sets.push_back(set);
    }
    return sets;
}

QStringList filesIn(const QString &folder)
{
    // Only plain files, sorted by name; a folder that does not exist yields an empty list.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Each marker of a folder stands beside its package, and each package beside its marker.
bool pairsWhole(const QString &folder)
{
    const QStringList names = filesIn(folder);
    for (const QString &name : names) {
        // chopped(8) drops "-pdf.txt", so "x-pdf.txt" needs "x.zip"; below, chopped(4) drops
        // ".zip".
        if (name.endsWith(QStringLiteral("-pdf.txt"))
            && !names.contains(name.chopped(8) + QStringLiteral(".zip")))
            return false;
        if (name.endsWith(QStringLiteral(".zip"))
            && !names.contains(name.chopped(4) + QStringLiteral("-pdf.txt")))
            return false;
    }
    return true;
}

// The same office name the driver starts with; the store opened here and the database key both
// derive from it.
const QString office = QStringLiteral("CARTORIO-01");

// Every delivery the workspace's journal holds, as the program left it.
// With the packages whose office's names still wait for a delivery.
QList<Delivery> deliveriesOf(const QString &workspace, QList<QString> *namesWaiting = nullptr)
{
    // Opens the workspace's store anew, after the driver has exited, to read what it left.
    test::RecordingMessageBoxes messages;
    test::FixedClock clock;
    DataModule store({workspace, office}, messages, clock);
    store.DataModuleCreate();
    if (namesWaiting)
        *namesWaiting = store.originalNames().packages();
    QList<Delivery> all;
    const DeliveryQuery everything{QDate(), QDate(), QString()};
    qint64 after = 0;
    // Reads pages of 50; each page starts after the id of the previous page's last delivery, and
    // an empty page ends the loop.
    for (;;) {
        const QList<Delivery> page = store.deliveries().page(everything, after, 50);
        if (page.isEmpty())
            return all;
        all += page;
        after = page.back().id;
    }
}

void startDriver(QProcess &driver, const QStringList &arguments)
{
    // The driver's error output goes straight to the test's, so its messages show in a failing
    // run.
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QStringLiteral(SEND_DRIVER), arguments);
    QVERIFY(driver.waitForStarted());
    // Waits up to 60 s for the first line, which must be "ready": only from then on is the driver
    // doing the work that a kill should interrupt.
    QVERIFY(driver.waitForReadyRead(60000));
    QCOMPARE(driver.readLine().trimmed(), QByteArray("ready"));
}

} // namespace

class SendCrashTest : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSendingLosesAndRepeatsNothing();
    void killedBeforeTheRecordRecordsOnceAndSendsNothingAgain();
};

void SendCrashTest::killedWhileSendingLosesAndRepeatsNothing()
{
    FtpsTestServer server;
    QVERIFY(server.isRunning());
    QTemporaryDir workspace;
    const std::vector<DroppedSet> sets = dropSets(workspace.path());
    QVERIFY(QDir().mkpath(workspace.filePath(QStringLiteral("Data"))));
    QVERIFY(QFile::copy(test::TestCertificates::shared().caFile(),
                        workspace.filePath(QStringLiteral("Data/CentralCA.pem"))));
    const QStringList arguments{workspace.path(), QString::number(server.port()),
                                QStringLiteral("10")};

    // A fixed seed makes the sequence of kill instants the same on every run of the test.
    QRandomGenerator random(20261212);
    int kills = 0;
    int terminations = 0;
    bool finished = false;
    // At most maxKills + 20 = 60 runs; the loop ends as soon as one run finishes on its own.
    for (int attempt = 0; attempt < maxKills + 20 && !finished; ++attempt) {
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start(QStringLiteral(SEND_DRIVER), arguments);
        QVERIFY(driver.waitForStarted());
        QVERIFY(driver.waitForReadyRead(60000));
        QCOMPARE(driver.readLine().trimmed(), QByteArray("ready"));
        const bool last = kills >= maxKills;
        // Until 40 kills, each run lives between 200 and 2499 ms (bounded excludes its upper end);
        // after that, a run has 240 s to finish.
        const int stopAfter = last ? 240000 : random.bounded(200, 2500);
        // True only if the driver exited within stopAfter, meaning it found every folder empty and
        // printed "done".
        if (driver.waitForFinished(stopAfter)) {
            QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
            QCOMPARE(driver.exitCode(), 0);
            QVERIFY(driver.readAll().contains("done"));
            finished = true;
        } else if (attempt % 8 == 7) {
            // A logout: the current move is finished and the program ends by itself.
            QVERIFY(test::askToEnd(driver));
            QVERIFY(driver.waitForFinished(60000));
            QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
            QCOMPARE(driver.exitCode(), 0);
            // An orderly end must never leave a marker without its ZIP, or a ZIP without its
            // marker.
            QVERIFY(pairsWhole(workspace.filePath(QStringLiteral("Preparados"))));
            QVERIFY(pairsWhole(workspace.filePath(QStringLiteral("Transmitir"))));
            ++terminations;
        } else {
            driver.kill();
            driver.waitForFinished();
            ++kills;
        }
    }
    // False here means that no run completed the work within the 60 attempts.
    QVERIFY(finished);

    // What reached the central, by the index each package carries.
    std::map<QByteArray, int> delivered;
    std::map<QString, QString> droppedAs; // package name to its index's name in the drop folder
    int packages = 0;
    QDirIterator received(server.root(), {QStringLiteral("*.zip")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (received.hasNext()) {
        const QString zip = received.next();
        // A ZIP at the central without its marker beside it would never be acted on.
        QVERIFY2(QFile::exists(zip.chopped(4) + QStringLiteral("-pdf.txt")), qPrintable(zip));
        ++packages;
        QByteArray index;
        QByteArray document;
        for (const auto &[name, content] : BatchFixture::zipEntries(zip)) {
            if (name.endsWith(QStringLiteral(".xml")))
                index = content;
            else if (name.endsWith(QStringLiteral(".pdf")))
                document = content;
        }
        // Each set has a unique index, so a ZIP matches at most one set; its document must match
        // byte for byte.
        for (size_t n = 0; n < sets.size(); ++n) {
            const DroppedSet &set = sets[n];
            if (set.index == index) {
                QVERIFY2(set.document == document, qPrintable(zip));
                delivered[index]++;
                // n is zero-based while the dropped names start at ato1.
                droppedAs[QFileInfo(zip).fileName()] = QStringLiteral("ato%1").arg(n + 1);
            }
        }
    }
    int valid = 0;
    int missing = 0;
    int duplicates = 0;
    for (const DroppedSet &set : sets) {
        // Looks up the count first, so that indexing the map does not insert a zero entry.
        const int times = delivered.count(set.index) ? delivered[set.index] : 0;
        if (set.valid) {
            ++valid;
            missing += times == 0;
            duplicates += times > 1;
        } else {
            QCOMPARE(times, 0);
        }
    }
    // The central acts on a marker: one stored twice hands it the act twice. A marker cut
    // short by a kill while it was sent is no marker; the next run sends it whole.
    std::map<QString, int> markerStores;
    int markersCutShort = 0;
    // The server lists each store with the size it held when that store ended; a store smaller
    // than the final file was cut short by a kill.
    for (const FtpsTestServer::StoredFile &stored : server.storedFiles()) {
        if (!stored.path.endsWith(QStringLiteral("-pdf.txt")))
            continue;
        const qint64 whole = QFileInfo(server.root() + u'/' + stored.path).size();
        QVERIFY2(whole > 0, qPrintable(stored.path));
        if (stored.size == whole)
            markerStores[stored.path]++;
        else
            ++markersCutShort;
    }
    // One whole-stored marker path per ZIP at the central.
    QCOMPARE(int(markerStores.size()), packages);
    int markersTwice = 0;
    for (const auto &[marker, times] : markerStores)
        markersTwice += times > 1;

    // Any file left in a working folder is a set that never reached either the central or
    // Recusado.
    int stranded = 0;
    for (const char *folder : {"XML", "PDF", "Temp", "Preparados", "Transmitir"})
        stranded
            += static_cast<int>(filesIn(workspace.filePath(QString::fromLatin1(folder))).size());
    qInfo("%d kills, %d terminations; %d valid sets, %d packages at the central, %d missing, "
          "%d packed twice, %d markers stored twice (%d cut short), %d files left waiting",
          kills, terminations, valid, packages, missing, duplicates, markersTwice, markersCutShort,
          stranded);
    QCOMPARE(missing, 0);
    QCOMPARE(duplicates, 0);
    QCOMPARE(markersTwice, 0);
    // With no losses and no duplicates, this equals 100.
    QCOMPARE(packages, valid);
    QCOMPARE(stranded, 0);
    // The refused sets, and nothing else, are in Recusado.
    QCOMPARE(filesIn(workspace.filePath(QStringLiteral("Recusado"))).size(),
             qsizetype(2 * (setCount - valid)));

    // The journal holds each package the central has, once, with the index it carried.
    std::set<QString> onServer;
    // A second walk collects ZIP names only, to compare them with the journal.
    QDirIterator zips(server.root(), {QStringLiteral("*.zip")}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (zips.hasNext())
        onServer.insert(QFileInfo(zips.next()).fileName());
    std::set<QString> recorded;
    QList<QString> namesWaiting;
    for (const Delivery &delivery : deliveriesOf(workspace.path(), &namesWaiting)) {
        // insert returns false on a repeated name, so a package recorded twice fails here.
        QVERIFY2(recorded.insert(delivery.packageName).second, qPrintable(delivery.packageName));
        QVERIFY(delivery.attempts >= 1);
        QVERIFY(delivery.uploadEnded.isValid());
        // The size recorded for the delivery must equal the size of the ZIP the central actually
        // holds.
        QCOMPARE(delivery.serverSize,
                 QFileInfo(server.root() + QStringLiteral("/ftp3/") + delivery.packageName).size());
        QCOMPARE(delivery.files.size(), 2);
        QVERIFY(delivery.files.front().isIndex);
        // Whatever instant the kills hit between packing and delivery, each file is known by
        // the name the office dropped it as.
        const QString base = droppedAs[delivery.packageName];
        QCOMPARE(delivery.files[0].originalName, base + QStringLiteral(".xml"));
        QCOMPARE(delivery.files[1].originalName, base + QStringLiteral(".pdf"));
    }
    // The journal and the central agree in both directions: nothing recorded that is not there,
    // and nothing there that is not recorded.
    QVERIFY(recorded == onServer);
    // Any name still waiting would mean a delivery was left unrecorded.
    QVERIFY2(namesWaiting.isEmpty(), qPrintable(QStringList(namesWaiting).join(u' ')));
}

void SendCrashTest::killedBeforeTheRecordRecordsOnceAndSendsNothingAgain()
{
    // The marker's store is answered a while after it lands: time for the test to hold the
    // store before the program writes the delivery.
    FtpsTestServer::Options slowMarker;
    // The marker lands at once, but its store is answered 2 s later.
    slowMarker.markerDelaySeconds = 2;
    FtpsTestServer server(slowMarker);
    QVERIFY(server.isRunning());
    QTemporaryDir workspace;
    for (const char *folder : {"Data", "XML", "PDF", "Preparados", "Temp"})
        QVERIFY(QDir().mkpath(workspace.filePath(QString::fromLatin1(folder))));
    QVERIFY(QFile::copy(test::TestCertificates::shared().caFile(),
                        workspace.filePath(QStringLiteral("Data/CentralCA.pem"))));
    // A package the batch run prepared earlier.
    const QString base = QStringLiteral("123456_10122026170000000");
    const QString index
        = workspace.filePath(QStringLiteral("Temp/") + base + QStringLiteral(".xml"));
    const QString document
        = workspace.filePath(QStringLiteral("Temp/") + base + QStringLiteral(".pdf"));
    writeFile(index, IndexFixture::indexXml({}).toUtf8());
    writeFile(document, BatchFixture::documentOfSize(90000));
    const QString zip
        = workspace.filePath(QStringLiteral("Preparados/") + base + QStringLiteral(".zip"));
    // The ZIP is packed before its sources are removed, as the batch run leaves a prepared
    // package.
    QVERIFY(CompactaArquivos(zip, {index, document}, 1));
    const qint64 zipSize = QFileInfo(zip).size();
    // Each file's name, its size, and whether it is the index, as the recorded delivery must later
    // list them.
    const QList<DeliveredFile> carried{
        {base + QStringLiteral(".xml"), QFileInfo(index).size(), true},
        {base + QStringLiteral(".pdf"), QFileInfo(document).size(), false}};
    QVERIFY(QFile::remove(index) && QFile::remove(document));
    // The marker's text is the version the delivery must later carry as "3.0".
    writeFile(workspace.filePath(QStringLiteral("Preparados/") + base + QStringLiteral("-pdf.txt")),
              "3.0\r\n");
    const QStringList arguments{workspace.path(), QString::number(server.port()),
                                QStringLiteral("10")};
    const QString transmitir = workspace.filePath(QStringLiteral("Transmitir"));

    {
        QProcess driver;
        startDriver(driver, arguments);
        // Another program holds the store for writing from now on.
        SqlConnection other;
        other.open(workspace.filePath(QStringLiteral("Data/Tramora.s3db")), databaseKeyFor(office));
        // BEGIN IMMEDIATE takes SQLite's write lock, so the driver cannot write the delivery until
        // the rollback below.
        other.executeBatch(QStringLiteral("BEGIN IMMEDIATE;"));
        // Waits up to 60 s for the marker to land at the server.
        QTRY_COMPARE_WITH_TIMEOUT(server.landings().size(), 1, 60000);
        // Killed while the delivery waits for the store, its files still there.
        QTest::qWait(1000);
        driver.kill();
        QVERIFY(driver.waitForFinished());
        // The kill came before the delivery could be written, so both files are still waiting to
        // be sent.
        QCOMPARE(filesIn(transmitir),
                 QStringList({base + QStringLiteral("-pdf.txt"), base + QStringLiteral(".zip")}));
        // Releases the lock, so that later runs can write the store.
        other.executeBatch(QStringLiteral("ROLLBACK;"));
    }
    // Nothing recorded yet, although the central already has the package.
    QVERIFY(deliveriesOf(workspace.path()).isEmpty());

    // Two full runs: the first must settle the delivery, and the second must find nothing left to
    // do.
    for (int run = 0; run < 2; ++run) {
        QProcess driver;
        startDriver(driver, arguments);
        QVERIFY(driver.waitForFinished(120000));
        QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
        QCOMPARE(driver.exitCode(), 0);
        QVERIFY(driver.readAll().contains("done"));
    }
    QVERIFY(filesIn(transmitir).isEmpty());
    // The upload's journal file beside the ZIP must be gone as well once the delivery is settled.
    QVERIFY(!QFileInfo::exists(
        UploadJournal::pathFor(transmitir + u'/' + base + QStringLiteral(".zip"))));

    // Sent once: one ZIP's bytes and one marker store reached the server.
    QCOMPARE(server.landings().size(), 1);
    // The ZIP's bytes arrived once in total, so no later run uploaded it again.
    QCOMPARE(server.bytesReceived(QStringLiteral("ftp3/") + base + QStringLiteral(".zip")),
             zipSize);
    int markerStores = 0;
    for (const FtpsTestServer::StoredFile &stored : server.storedFiles())
        markerStores += stored.path.endsWith(QStringLiteral("-pdf.txt"));
    QCOMPARE(markerStores, 1);

    // Recorded once, by the run after the kill, with what the first run learnt.
    const QList<Delivery> deliveries = deliveriesOf(workspace.path());
    QCOMPARE(deliveries.size(), 1);
    const Delivery &delivery = deliveries.front();
    QCOMPARE(delivery.packageName, base + QStringLiteral(".zip"));
    QCOMPARE(delivery.markerName, base + QStringLiteral("-pdf.txt"));
    QCOMPARE(delivery.version, QStringLiteral("3.0"));
    QCOMPARE(delivery.serverFolder, QStringLiteral("/ftp3/"));
    QCOMPARE(delivery.serverSize, zipSize);
    // One attempt: the run after the kill settled the delivery without another upload.
    QCOMPARE(delivery.attempts, 1);
    QVERIFY(delivery.uploadStarted.isValid());
    QVERIFY(delivery.uploadStarted <= delivery.uploadEnded);
    // The file list matches the one built before the sources were removed, so it came from what
    // the first run learnt.
    QCOMPARE(delivery.files, carried);
}

// The tests and the driver need no GUI, so the test runs under QCoreApplication.
QTEST_GUILESS_MAIN(SendCrashTest)
#include "tst_sendcrash.moc"
