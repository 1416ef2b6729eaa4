#include "BatchFixture.h"
#include "FtpsTestServer.h"
#include "IndexFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace tramora;
using tramora::test::BatchFixture;
using tramora::test::FtpsTestServer;
using tramora::test::IndexFixture;

namespace {

constexpr int setCount = 120;
constexpr int maxKills = 40;

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

struct DroppedSet
{
    QByteArray index;
    QByteArray document;
    bool valid = true;
};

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
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Each marker of a folder stands beside its package, and each package beside its marker.
bool pairsWhole(const QString &folder)
{
    const QStringList names = filesIn(folder);
    for (const QString &name : names) {
        if (name.endsWith(QStringLiteral("-pdf.txt"))
            && !names.contains(name.chopped(8) + QStringLiteral(".zip")))
            return false;
        if (name.endsWith(QStringLiteral(".zip"))
            && !names.contains(name.chopped(4) + QStringLiteral("-pdf.txt")))
            return false;
    }
    return true;
}

} // namespace

class SendCrashTest : public QObject
{
    Q_OBJECT

private slots:
    void killedWhileSendingLosesAndRepeatsNothing();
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

    QRandomGenerator random(20261212);
    int kills = 0;
    int terminations = 0;
    bool finished = false;
    for (int attempt = 0; attempt < maxKills + 20 && !finished; ++attempt) {
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start(QStringLiteral(SEND_DRIVER), arguments);
        QVERIFY(driver.waitForStarted());
        QVERIFY(driver.waitForReadyRead(60000));
        QCOMPARE(driver.readLine().trimmed(), QByteArray("ready"));
        const bool last = kills >= maxKills;
        const int stopAfter = last ? 240000 : random.bounded(200, 2500);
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
            QVERIFY(pairsWhole(workspace.filePath(QStringLiteral("Preparados"))));
            QVERIFY(pairsWhole(workspace.filePath(QStringLiteral("Transmitir"))));
            ++terminations;
        } else {
            driver.kill();
            driver.waitForFinished();
            ++kills;
        }
    }
    QVERIFY(finished);

    // What reached the central, by the index each package carries.
    std::map<QByteArray, int> delivered;
    int packages = 0;
    QDirIterator received(server.root(), {QStringLiteral("*.zip")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (received.hasNext()) {
        const QString zip = received.next();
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
        for (const DroppedSet &set : sets) {
            if (set.index == index) {
                QVERIFY2(set.document == document, qPrintable(zip));
                delivered[index]++;
            }
        }
    }
    int valid = 0;
    int missing = 0;
    int duplicates = 0;
    for (const DroppedSet &set : sets) {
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
    QCOMPARE(int(markerStores.size()), packages);
    int markersTwice = 0;
    for (const auto &[marker, times] : markerStores)
        markersTwice += times > 1;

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
    QCOMPARE(packages, valid);
    QCOMPARE(stranded, 0);
    // The refused sets, and nothing else, are in Recusado.
    QCOMPARE(filesIn(workspace.filePath(QStringLiteral("Recusado"))).size(),
             qsizetype(2 * (setCount - valid)));
}

QTEST_GUILESS_MAIN(SendCrashTest)
#include "tst_sendcrash.moc"
