/*
 * Tests the start-up recovery of the Temp folder and the return of a set's members when packing
 * fails. InterruptedSet builds the packing journal of one set: its index and document are copied
 * from the office folders into Temp working copies, then packed into a zip with a marker, all
 * sharing one stem. Each test writes the files a run would have left at some point of the packing
 * and saves the journal in a given phase. It then calls recoverTemp and checks the office folders,
 * Temp, Preparados, Recusado and the store.
 */
#include "BatchFixture.h"

#include "batch/PackingJob.h"
#include "batch/PackingJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace tramora;
using tramora::test::BatchFixture;

namespace {

// A failed open fails the test through QVERIFY2 with the path as message; that returns only from
// this helper, so the caller goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// A file that cannot be opened reads as an empty array, so comparing it with non-empty content
// fails.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A set in the middle of its packing: index and document named by the office, their working
// copies, package and marker in Temp.
struct InterruptedSet
{
    // base is the Temp stem shared by the working copies, zip, marker and journal; the working
    // copy of member 0, for example, is <Temp>/123456_11122026120000042.xml.
    explicit InterruptedSet(BatchFixture &f)
        : f(f)
        , base(f.values.vCaminhoTemp + QStringLiteral("/123456_11122026120000042"))
    {
        journal.indexName = QStringLiteral("ato.xml");
        journal.members
            = {{f.xmlFolder() + QStringLiteral("/ato.xml"), base + QStringLiteral(".xml")},
               {f.pdfFolder() + QStringLiteral("/ato.pdf"), base + QStringLiteral(".pdf")}};
        journal.zip = base + QStringLiteral(".zip");
        journal.marker = base + QStringLiteral("-pdf.txt");
    }

    // Member 0 is the index and member 1 the document, in the order the constructor lists them.
    QString original(int member) const { return journal.members.at(member).original; }
    QString working(int member) const { return journal.members.at(member).working; }
    // The path a file of the same name takes once recovery moves it on to Preparados.
    QString prepared(const QString &path) const
    {
        return f.values.vCaminhoPreparados + QLatin1Char('/') + QFileInfo(path).fileName();
    }
    // The journal is saved beside the set as base plus the journal suffix, with the phase given
    // here, so the journal reflects the last call.
    void writeJournal(PackingJournal::Phase phase)
    {
        journal.phase = phase;
        QVERIFY(journal.write(base + PackingJournal::suffix()));
    }

    BatchFixture &f;
    QString base;
    PackingJournal journal;
};

} // namespace

class PackingRecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void unfinishedMovesGoBack();
    void completePackageGoesOn();
    void namesOfGonePackagesAreForgotten();
    void markerFollowsAPackageAlreadyPrepared();
    void straysWithoutJournal();
    void occupiedOriginalKeepsBothVersions();
    void failedCompactionReturnsMembers();
};

// Phase Moving: the index already has its Temp copy, while the document still sits in the office
// folder. A finished zip and a partial one with a random suffix also exist. Everything goes back
// or is removed, and nothing reaches Preparados or the visible history.
void PackingRecoveryTest::unfinishedMovesGoBack()
{
    BatchFixture f;
    InterruptedSet set(f);
    set.writeJournal(PackingJournal::Phase::Moving);
    writeFile(set.working(0), "index");
    writeFile(set.original(1), "document"); // killed before the document moved
    writeFile(set.journal.zip, "complete but unmarked");
    writeFile(set.journal.zip + QStringLiteral(".Ab12Cd"), "partial");

    f.run->recoverTemp();
    QCOMPARE(readFile(set.original(0)), QByteArray("index"));
    QCOMPARE(readFile(set.original(1)), QByteArray("document"));
    QVERIFY(f.filesIn(f.values.vCaminhoTemp).isEmpty());
    QVERIFY(f.filesIn(f.values.vCaminhoPreparados).isEmpty());
    QVERIFY(f.store.history().visibleRecords().empty());
}

// Phase Packed: the zip and marker go on to Preparados, and the working copies leave Temp without
// returning to the office folders.
void PackingRecoveryTest::completePackageGoesOn()
{
    BatchFixture f;
    InterruptedSet set(f);
    set.writeJournal(PackingJournal::Phase::Packed);
    writeFile(set.working(0), "index");
    writeFile(set.working(1), "document");
    writeFile(set.journal.zip, "package");
    writeFile(set.journal.marker, "3.0\r\n");

    f.run->recoverTemp();
    QCOMPARE(readFile(set.prepared(set.journal.zip)), QByteArray("package"));
    QCOMPARE(readFile(set.prepared(set.journal.marker)), QByteArray("3.0\r\n"));
    QVERIFY(f.filesIn(f.values.vCaminhoTemp).isEmpty());
    QVERIFY(!QFileInfo::exists(set.original(0)));
    // Killed before the office's names were in the store: the journal still had them.
    const QHash<QString, QString> kept
        = f.store.originalNames().of(QStringLiteral("123456_11122026120000042.zip"));
    QCOMPARE(kept,
             (QHash<QString, QString>{
                 {QStringLiteral("123456_11122026120000042.xml"), QStringLiteral("ato.xml")},
                 {QStringLiteral("123456_11122026120000042.pdf"), QStringLiteral("ato.pdf")}}));
}

// Names are kept only for packages still found in Preparados or Transmissao after recovery.
// Package 1 is a stray in Temp and is refused, 4 sits in Recusado, and 5 has no file, so all three
// lose their names.
void PackingRecoveryTest::namesOfGonePackagesAreForgotten()
{
    BatchFixture f;
    OriginalNames &names = f.store.originalNames();
    const QList<MemberName> members{{QStringLiteral("p.xml"), QStringLiteral("ato.xml")}};
    const QStringList waiting{f.values.vCaminhoTemp + QStringLiteral("/123456_1.zip"),
                              f.values.vCaminhoPreparados + QStringLiteral("/123456_2.zip"),
                              f.values.vCaminhoTransmissao + QStringLiteral("/123456_3.zip")};
    for (const QString &package : waiting) {
        writeFile(package, "package");
        names.keep(QFileInfo(package).fileName(), members);
    }
    // Refused while the program was away, and deleted by hand.
    writeFile(f.values.vCaminhoRecusado + QStringLiteral("/123456_4.zip"), "package");
    names.keep(QStringLiteral("123456_4.zip"), members);
    names.keep(QStringLiteral("123456_5.zip"), members);
    // A package alone in Temp, without its journal, is a stray: the recovery refuses it.

    f.run->recoverTemp();
    QCOMPARE(names.packages(),
             (QList<QString>{QStringLiteral("123456_2.zip"), QStringLiteral("123456_3.zip")}));
}

// The zip already reached Preparados but its marker is still in Temp, so recovery must move the
// marker to join it and clear the leftover working copy.
void PackingRecoveryTest::markerFollowsAPackageAlreadyPrepared()
{
    BatchFixture f;
    InterruptedSet set(f);
    set.writeJournal(PackingJournal::Phase::Packed);
    writeFile(set.working(1), "document");
    writeFile(set.prepared(set.journal.zip), "package");
    writeFile(set.journal.marker, "3.0\r\n");

    f.run->recoverTemp();
    QCOMPARE(f.filesIn(f.values.vCaminhoPreparados),
             QStringList({QFileInfo(set.journal.marker).fileName(),
                          QFileInfo(set.journal.zip).fileName()}));
    QVERIFY(f.filesIn(f.values.vCaminhoTemp).isEmpty());
}

// Without a journal, a zip and its marker go to Preparados. A lone index and a marker with no zip
// go to Recusado, with a history mentioning the Temp folder. Partial zips in either suffix form
// and the cut-out block end up in none of the three folders.
void PackingRecoveryTest::straysWithoutJournal()
{
    BatchFixture f;
    const QString temp = f.values.vCaminhoTemp + QLatin1Char('/');
    writeFile(temp + QStringLiteral("123456_1.xml"), "lost index");
    writeFile(temp + QStringLiteral("123456_2.zip"), "package");
    writeFile(temp + QStringLiteral("123456_2-p7s.txt"), "1.8\r\n");
    writeFile(temp + QStringLiteral("123456_3-pdf.txt"), "marker without package");
    writeFile(temp + QStringLiteral("123456_4.zip.x1Y2z3"), "partial package");
    // The same as the Windows build's ZIP library names it.
    writeFile(temp + QStringLiteral("123456_5.zip.021858e1"), "partial package");
    // A registry block the engine had cut out of an index when the program was stopped.
    writeFile(temp + QStringLiteral("SIRC_ato.xml"), "<movimentoNascimentoTO/>");

    f.run->recoverTemp();
    QVERIFY(f.filesIn(f.values.vCaminhoTemp).isEmpty());
    QCOMPARE(f.filesIn(f.values.vCaminhoPreparados),
             QStringList({QStringLiteral("123456_2-p7s.txt"), QStringLiteral("123456_2.zip")}));
    QCOMPARE(f.filesIn(f.values.vCaminhoRecusado),
             QStringList({QStringLiteral("123456_1.xml"), QStringLiteral("123456_3-pdf.txt")}));
    for (const char *name : {"123456_1.xml", "123456_3-pdf.txt"}) {
        const QString text = f.historyOf(QString::fromLatin1(name));
        QVERIFY2(text.contains(QStringLiteral("pasta Temp")), name);
    }
}

// Phase Moving with the original name taken: the office's newer index keeps the name. The Temp
// copy goes to Recusado under ato.xml, with a history note about the same name.
void PackingRecoveryTest::occupiedOriginalKeepsBothVersions()
{
    BatchFixture f;
    InterruptedSet set(f);
    set.writeJournal(PackingJournal::Phase::Moving);
    // The office dropped a corrected index meanwhile; the document copy finished twice.
    writeFile(set.working(0), "old index");
    writeFile(set.original(0), "new index");
    writeFile(set.working(1), "document");
    writeFile(set.original(1), "document");

    f.run->recoverTemp();
    QCOMPARE(readFile(set.original(0)), QByteArray("new index"));
    QCOMPARE(readFile(f.values.vCaminhoRecusado + QStringLiteral("/ato.xml")),
             QByteArray("old index"));
    QVERIFY(f.historyOf(QStringLiteral("ato.xml")).contains(QStringLiteral("mesmo nome")));
    QCOMPARE(readFile(set.original(1)), QByteArray("document"));
    QVERIFY(f.filesIn(f.values.vCaminhoTemp).isEmpty());
}

// packFileSet is called directly rather than through recovery, so the failure path of a live
// packing is tested.
void PackingRecoveryTest::failedCompactionReturnsMembers()
{
    BatchFixture f;
    FileSetMembers present;
    present.index = f.xmlFolder() + QStringLiteral("/ato.xml");
    present.document = f.pdfFolder() + QStringLiteral("/ato.pdf");
    writeFile(present.index, "index");
    writeFile(present.document, "document");
    PackagePlan plan
        = planPackage(f.values.vCaminhoTemp, QStringLiteral("123456"),
                      QStringLiteral("11122026120000042"), QStringLiteral("3.0"), false, present);
    // The zip is redirected into a folder that does not exist, so compaction fails after the
    // members were taken.
    plan.zip = f.folder.filePath(QStringLiteral("no/such/folder.zip"));
    const WorkspaceFolders folders{f.values.vCaminhoTemp, f.values.vCaminhoPreparados,
                                   f.values.vCaminhoRecusado};

    // The stamps are taken from the files as just written, so the members count as unchanged since
    // their judgment and may be returned to their names.
    JudgedStamps judged;
    for (const QString &member : {present.index, present.document})
        judged.record(member, *fileStampOf(member));

    const PackingOutcome outcome = packFileSet(plan, present, judged, QStringLiteral("3.0"),
                                               QStringLiteral("ato.xml"), folders);
    // A failed compaction reports nothing as packed, adds no note, restores both members unchanged
    // and leaves Temp empty.
    QVERIFY(!outcome.packed);
    QVERIFY(outcome.notes.empty());
    QCOMPARE(readFile(present.index), QByteArray("index"));
    QCOMPARE(readFile(present.document), QByteArray("document"));
    QVERIFY(f.filesIn(f.values.vCaminhoTemp).isEmpty());
}

QTEST_GUILESS_MAIN(PackingRecoveryTest)
#include "tst_packingrecovery.moc"
