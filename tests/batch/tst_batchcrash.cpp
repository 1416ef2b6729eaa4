/*
 * Drops 200 sets into a workspace and runs batch_driver over it again and again, killing it at
 * random moments up to 40 times and then letting it finish. Then it checks that every dropped
 * content is found exactly once across the Preparados packages, Recusado, XML and PDF, that Temp
 * is empty and that nothing unknown appeared. It also checks that each refused index has its
 * reasons in the history, and that the original names are kept for exactly the prepared packages.
 */
#include "BatchFixture.h"
#include "CrashHarness.h"
#include "IndexFixture.h"

#include "batch/BatchMessages.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace tramora;
using tramora::test::BatchDriver;
using tramora::test::IndexFixture;
using tramora::test::writeFile;

namespace {

// Of the 200 sets, every fifth is refused (40), every seventh has no PDF (28), and every third has
// a _CPI.json side file (66).
constexpr int setCount = 200;
constexpr int maxKills = 40;

// Every dropped file is told apart by its content, and mapped to the name it was dropped as.
std::map<QByteArray, QString> dropSets(const QString &workspace)
{
    // Keyed by content: each content embeds its set number, and each PDF's noise is seeded by that
    // number, so no two files collide.
    std::map<QByteArray, QString> dropped;
    QDir().mkpath(workspace + QStringLiteral("/XML"));
    QDir().mkpath(workspace + QStringLiteral("/PDF"));
    for (int n = 1; n <= setCount; ++n) {
        const QString number = QString::number(n);
        QStringList overrides{QStringLiteral("NumeroAto=") + number};
        if (n % 5 == 0)
            overrides << QStringLiteral("CnjCartorio=654321"); // refused
        const QByteArray index = IndexFixture::indexXml(overrides).toUtf8();
        const QString base = QStringLiteral("ato") + number;
        writeFile(workspace + QStringLiteral("/XML/") + base + QStringLiteral(".xml"), index);
        dropped[index] = base + QStringLiteral(".xml");
        if (n % 7 != 0) {
            QByteArray document = "%PDF-1.4\n%set " + number.toLatin1() + "\n";
            // Incompressible, so that deflating takes a while and kills land inside it.
            QByteArray noise(200000 + n * 97, Qt::Uninitialized);
            // Seeded with n, so every run drops the same bytes. fillRange writes size / 4 words.
            QRandomGenerator(n).fillRange(reinterpret_cast<quint32 *>(noise.data()),
                                          noise.size() / 4);
            document.append(noise);
            writeFile(workspace + QStringLiteral("/PDF/") + base + QStringLiteral(".pdf"),
                      document);
            dropped[document] = base + QStringLiteral(".pdf");
        }
        if (n % 3 == 0) {
            const QByteArray side = "cpi " + number.toLatin1();
            writeFile(workspace + QStringLiteral("/XML/") + base + QStringLiteral("_CPI.json"),
                      side);
            dropped[side] = base + QStringLiteral("_CPI.json");
        }
    }
    return dropped;
}

} // namespace

class BatchCrashTest : public QObject
{
    Q_OBJECT

private slots:
    void killedPassesLoseNoFile();
};

void BatchCrashTest::killedPassesLoseNoFile()
{
    QTemporaryDir workspace;
    const std::map<QByteArray, QString> dropped = dropSets(workspace.path());

    // A fixed seed, so the kill moments repeat from run to run.
    QRandomGenerator random(20261211);
    int kills = 0;
    int killsInsidePacking = 0; // Temp held something of a set at the kill
    bool finished = false;
    // After 40 kills a run is given 120000 ms. The 10 extra attempts cover runs that still do not
    // end within that time and get killed.
    for (int attempt = 0; attempt < maxKills + 10 && !finished; ++attempt) {
        BatchDriver driver;
        QVERIFY(driver.start({workspace.path()}));
        // 0 to 399 ms after the driver reports "ready".
        const int killAfter = kills < maxKills ? random.bounded(0, 400) : 120000;
        if (driver.endsWithin(killAfter)) {
            // An exit by itself must be code 0, with the index folder empty.
            QVERIFY(driver.endedWell());
            finished = true;
        } else {
            driver.kill();
            ++kills;
            killsInsidePacking
                += !QDir(workspace.path() + QStringLiteral("/Temp")).isEmpty(QDir::Files);
        }
    }
    QVERIFY(finished);
    qInfo("killed %d times, %d of them while a set was in Temp", kills, killsInsidePacking);

    std::map<QByteArray, int> found;
    const auto prepared = test::packagesIn(workspace.path() + QStringLiteral("/Preparados"));
    for (const auto &[zip, package] : prepared) {
        for (const auto &[name, content] : package)
            found[content]++;
    }
    test::countContentsIn(workspace.path() + QStringLiteral("/Recusado"), found);
    test::countContentsIn(workspace.path() + QStringLiteral("/XML"), found);
    test::countContentsIn(workspace.path() + QStringLiteral("/PDF"), found);
    // The last run must have finished or restored whatever an earlier kill left in Temp.
    QVERIFY(QDir(workspace.path() + QStringLiteral("/Temp")).isEmpty(QDir::Files));

    int missing = 0;
    int duplicated = 0;
    // A missing content was lost; a duplicated one was, for example, both packed and left in
    // place.
    for (const auto &[content, none] : dropped) {
        const auto it = found.find(content);
        const int count = it == found.end() ? 0 : it->second;
        missing += count == 0;
        duplicated += count > 1;
    }
    QCOMPARE(missing, 0);
    QCOMPARE(duplicated, 0);
    int strangers = 0;
    // A found content that was never dropped, such as a cut or mixed copy.
    for (const auto &[content, count] : found)
        strangers += dropped.count(content) == 0;
    QCOMPARE(strangers, 0);

    // Each refused set's reasons were committed before its files moved: whatever instant the
    // kills hit, every index in Recusado has them in the history.
    test::WorkspaceHistory history(workspace.path());
    const QStringList refused = QDir(workspace.path() + QStringLiteral("/Recusado"))
                                    .entryList({QStringLiteral("*.xml")}, QDir::Files);
    // 200 / 5 = 40 refused indexes.
    QCOMPARE(refused.size(), setCount / 5);
    for (const QString &name : refused)
        QVERIFY2(history.erroOf(name).contains(batchmsg::structureFailure()), qPrintable(name));

    // Every prepared package has the office's name of each entry waiting for its delivery,
    // whatever instant the kills hit, and no other package has names kept.
    QStringList preparedNames;
    for (const auto &[zip, package] : prepared) {
        preparedNames << zip;
        // Entry name in the package, mapped to the name the office dropped it as.
        const QHash<QString, QString> kept = history.originalNames().of(zip);
        QCOMPARE(kept.size(), qsizetype(package.size()));
        for (const auto &[name, content] : package)
            QVERIFY2(kept.value(name) == dropped.at(content), qPrintable(zip + u'/' + name));
    }
    QStringList keptPackages = history.originalNames().packages();
    keptPackages.sort();
    preparedNames.sort();
    // Sorted on both sides, so the comparison ignores order but not extra or missing packages.
    QCOMPARE(keptPackages, preparedNames);
}

QTEST_GUILESS_MAIN(BatchCrashTest)
#include "tst_batchcrash.moc"
