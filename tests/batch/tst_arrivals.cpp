/*
 * Tests how a ValidationRun from BatchFixture treats files that arrive over time, drop folders
 * that go away, odd folder entries, hostile indexes, a Recusado that cannot be written, and full
 * disks under Data and Temp. Each test drops bytes into the fixture's XML and PDF folders, calls
 * TimerValidaArquivosTimer once or more, and then checks where each file ended up, what was
 * packed, what the history holds and what the run's notice says. Schedule interleaves timed writes
 * with passes taken every two seconds, the way the application's timer takes them. The helpers
 * above the tests build index bytes, append and read files, and look up packed sets.
 */
#include "BatchFixture.h"
#include "IndexFixture.h"
#include "ScratchVolume.h"

#include "batch/BatchMessages.h"
#include "batch/FileOperations.h"
#include "batch/FileSettling.h"
#include "platform/FileStamp.h"
#include "store/History.h"
#include "store/SqlConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace tramora;
using tramora::test::BatchFixture;
using tramora::test::IndexFixture;

namespace {

// Index bytes as UTF-8, so they can be compared byte for byte with what the run packs or leaves in
// place.
QByteArray act(const QStringList &overrides)
{
    return IndexFixture::indexXml(overrides).toUtf8();
}

// Append mode creates the file when it is missing, so the same helper writes whole files and later
// halves or slices. A failed check marks the test failed but returns only from this helper, so the
// caller carries on.
void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An empty array when the file cannot be opened, so a comparison with the expected content then
// fails instead of crashing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looks only at the first packed set whose index matches. It is true when that set's document
// matches too, and false when no set has this index.
bool packed(const BatchFixture &f, const QByteArray &index, const QByteArray &document)
{
    for (const auto &set : f.packedSets()) {
        if (set.first == index)
            return set.second == document;
    }
    return false;
}

// Drives the run as its timer would, every two seconds, while the writes scheduled for each
// moment happen in between; also measures the longest time the event loop was held.
class Schedule
{
public:
    // Steps may be added in any order. Each step fires once, at the first poll at or after its
    // offset from the start of run.
    void at(int ms, std::function<void()> write) { m_steps.push_back({ms, std::move(write)}); }

    // Polls every 50 ms. A pass is taken on the first poll, because nextTick starts at 0, and then
    // 2000 ms after each pass returns. The result is the longest event-loop stall seen over the
    // whole loop.
    qint64 run(ValidationRun &run, int forMs)
    {
        QElapsedTimer clock;
        clock.start();
        // Built here so it measures only this loop and not the setup before it.
        const test::LongestStall stall;
        qint64 nextTick = 0;
        while (clock.elapsed() < forMs) {
            for (auto &[when, write] : m_steps) {
                if (write && clock.elapsed() >= when) {
                    write();
                    // Clearing the function marks the step done, so later polls skip it.
                    write = nullptr;
                }
            }
            if (clock.elapsed() >= nextTick) {
                run.TimerValidaArquivosTimer();
                // Counted from the end of the pass, so a slow pass pushes the following passes
                // later.
                nextTick = clock.elapsed() + 2000;
            }
            // qWait runs the event loop, so queued signals and timers are handled between passes.
            QTest::qWait(50);
        }
        return stall.milliseconds();
    }

private:
    // Offset in milliseconds from the start of run, paired with the write to make at that moment.
    std::vector<std::pair<int, std::function<void()>>> m_steps;
};

} // namespace

class ArrivalsTest : public QObject
{
    Q_OBJECT

private slots:
    void filesStillBeingWrittenWaitTheirTurn();
    void documentFolderAwayJudgesNothing();
    void lateDocumentInCapitalsIsFoundOnTheNextPass();
    void oddFilesAreReportedOnceAndLeftAlone();
    void hostileIndexesAreRefusedWithoutFreezing();
    void closedRecusadoKeepsTheSetWhole();
    void fullDiskUnderDataSpeaksPortuguese_data();
    void fullDiskUnderDataSpeaksPortuguese();
    void fullTempDiskIsSaidOnceAndOvercome();
    void settlingTrustsOnlyThisComputersClock();
    void sideFileWrittenAfterTheListingTravels();
    void indexBackAfterLeavingItsWaitWaitsAgain();

private:
    // A file must stay unchanged for 3000 ms before it is judged, and an index may wait up to
    // 30000 ms for its document. These timings are what make the scheduled writes below land while
    // files are still incomplete.
    static void realTimings(BatchFixture &f)
    {
        f.run->setSettlingTime(3000);
        f.run->setDocumentWait(30000);
    }
};

// With a 3000 ms settling time, the second half of halves.xml lands at 3000 ms, so the index is
// unchanged only from about 6000 ms. The slices of slow.pdf end at 4000 ms. The documents for the
// deed and the card land at 10000 ms, well inside the 30000 ms wait, so all four sets should be
// packed within the 20 s run.
void ArrivalsTest::filesStillBeingWrittenWaitTheirTurn()
{
    BatchFixture f;
    realTimings(f);
    const QString xml = f.xmlFolder() + u'/';
    const QString pdf = f.pdfFolder() + u'/';
    Schedule schedule;

    // An index written in two halves 3 s apart.
    const QByteArray halves = act({QStringLiteral("NumeroAto=1")});
    const QByteArray halvesDocument = BatchFixture::documentOfSize(30000);
    append(pdf + QStringLiteral("halves.pdf"), halvesDocument);
    // Integer division: left takes the first half of the bytes and mid takes the rest, so the two
    // appends together rebuild halves exactly.
    append(xml + QStringLiteral("halves.xml"), halves.left(halves.size() / 2));
    schedule.at(3000,
                [&] { append(xml + QStringLiteral("halves.xml"), halves.mid(halves.size() / 2)); });

    // A document written over 5 s.
    const QByteArray slow = act({QStringLiteral("NumeroAto=2")});
    const QByteArray slowDocument = BatchFixture::documentOfSize(100000);
    append(xml + QStringLiteral("slow.xml"), slow);
    // Five 20000-byte slices at 0, 1000, 2000, 3000 and 4000 ms; 5 × 20000 = 100000 bytes, the
    // whole document.
    for (int part = 0; part < 5; ++part)
        schedule.at(part * 1000, [&, part] {
            append(pdf + QStringLiteral("slow.pdf"), slowDocument.mid(part * 20000, 20000));
        });

    // A deed and a signature card whose documents arrive 10 s after their indexes.
    QStringList deedFields = IndexFixture::actOfService(2);
    deedFields << QStringLiteral("NumeroAto=3");
    const QByteArray deed = act(deedFields);
    const QByteArray lateDocument = BatchFixture::documentOfSize(40000);
    append(xml + QStringLiteral("deed.xml"), deed);
    const QByteArray card
        = act({QStringLiteral("NumeroAto=4"), QStringLiteral("DocumentoAnexo=S")});
    append(xml + QStringLiteral("card.xml"), card);
    schedule.at(10000, [&] {
        append(pdf + QStringLiteral("deed.pdf"), lateDocument);
        append(pdf + QStringLiteral("card.pdf"), lateDocument);
    });

    // Before anything is whole, nothing is judged and nothing is written to the history.
    schedule.at(2500, [&] {
        QVERIFY(f.store.history().visibleRecords().empty());
        QCOMPARE(f.filesIn(f.xmlFolder()).size(), 4);
    });
    schedule.run(*f.run, 20000);

    QVERIFY(f.filesIn(f.values.vCaminhoRecusado).isEmpty());
    QVERIFY(f.filesIn(f.xmlFolder()).isEmpty());
    QVERIFY(f.filesIn(f.pdfFolder()).isEmpty());
    QVERIFY(packed(f, halves, halvesDocument));
    QVERIFY(packed(f, slow, slowDocument));
    QVERIFY(packed(f, deed, lateDocument));
    QVERIFY(packed(f, card, lateDocument));
    // None of the four sets was refused or reported, so the history stays empty.
    QVERIFY(f.store.history().visibleRecords().empty());
}

void ArrivalsTest::lateDocumentInCapitalsIsFoundOnTheNextPass()
{
    BatchFixture f;
    f.run->setDocumentWait(30000);
    QStringList deedFields = IndexFixture::actOfService(2);
    deedFields << QStringLiteral("NumeroAto=5");
    const QByteArray deed = act(deedFields);
    append(f.xmlFolder() + QStringLiteral("/late.xml"), deed);
    // The first pass finds the deed's index but no document. Inside the 30000 ms wait, the index
    // stays where it is.
    f.run->TimerValidaArquivosTimer();
    QCOMPARE(f.filesIn(f.xmlFolder()), QStringList{QStringLiteral("late.xml")});

    // Dropped after the first pass listed the folder, under another letter case.
    const QByteArray document = BatchFixture::documentOfSize(30000);
    append(f.pdfFolder() + QStringLiteral("/LATE.PDF"), document);
    // A second pass must list the PDF folder anew and match LATE.PDF to late.xml whatever the
    // letter case.
    f.run->TimerValidaArquivosTimer();
    QVERIFY(f.filesIn(f.pdfFolder()).isEmpty());
    QVERIFY(packed(f, deed, document));
    QVERIFY(f.store.history().visibleRecords().empty());
}

void ArrivalsTest::documentFolderAwayJudgesNothing()
{
    BatchFixture f;
    const QString away = f.folder.filePath(QStringLiteral("PDF-away"));
    // card.xml gets a 30000-byte document, the same document that is checked once the folder
    // returns.
    f.drop(QStringLiteral("card"), QString::fromUtf8(act({QStringLiteral("NumeroAto=1")})), 30000);
    QVERIFY(QDir().rename(f.pdfFolder(), away));

    // Five seconds of a share that is down: the card is not sent without its document.
    Schedule().run(*f.run, 5000);
    QCOMPARE(f.filesIn(f.xmlFolder()), QStringList{QStringLiteral("card.xml")});
    QVERIFY(f.filesIn(f.values.vCaminhoPreparados).isEmpty());
    QVERIFY(f.run->notice().contains(QDir::toNativeSeparators(f.pdfFolder())));
    // The passes taken about every two seconds over five seconds record the outage in the history
    // exactly once, not once per pass.
    const QString told = f.historyOf(QStringLiteral("PDF"));
    QCOMPARE(told.count(QStringLiteral("não está acessível")), 1);

    QVERIFY(QDir().rename(away, f.pdfFolder()));
    f.run->TimerValidaArquivosTimer();
    // A single pass after the folder returns is enough: two files reach Preparados and the notice
    // is cleared.
    QCOMPARE(f.filesIn(f.values.vCaminhoPreparados).size(), 2);
    QVERIFY(packed(f, act({QStringLiteral("NumeroAto=1")}), BatchFixture::documentOfSize(30000)));
    QVERIFY(f.run->notice().isEmpty());

    // The index folder away is an outage too, not an empty folder.
    const QString xmlAway = f.folder.filePath(QStringLiteral("XML-away"));
    // Only a notice naming the XML folder is checked here, since nothing is left in it to judge.
    QVERIFY(QDir().rename(f.xmlFolder(), xmlAway));
    f.run->TimerValidaArquivosTimer();
    QVERIFY(f.run->notice().contains(QDir::toNativeSeparators(f.xmlFolder())));
}

// Each odd entry is reported exactly once over three passes and stays where it was. The linked
// index is packed like the good drop, and nothing goes to Recusado.
void ArrivalsTest::oddFilesAreReportedOnceAndLeftAlone()
{
#ifdef Q_OS_WIN
    QSKIP("a Windows folder holds no named pipe and no name in Latin-1 bytes");
#else
    BatchFixture f;
    const QByteArray xml = QFile::encodeName(f.xmlFolder()) + '/';
    // mkfifo returns 0 on success; 0600 lets only the owner read and write the pipe.
    QCOMPARE(::mkfifo((xml + "pipe.xml").constData(), 0600), 0);
    // The target does not exist, so broken.xml is a dangling link.
    QCOMPARE(::symlink("/nowhere/at/all.xml", (xml + "broken.xml").constData()), 0);
    QVERIFY(QDir().mkpath(f.xmlFolder() + QStringLiteral("/folder.xml")));
    // "ação.xml" written by an old share in Latin-1.
    {
        const QByteArray latin1 = xml + "a\xe7\xe3o.xml";
        // Raw stdio opens the bytes as they are, with no conversion by Qt's file-name encoding.
        FILE *raw = std::fopen(latin1.constData(), "wb");
        QVERIFY(raw);
        std::fputs("<Coleta/>", raw);
        std::fclose(raw);
    }
    // A link to a whole index counts as the index.
    const QByteArray linked = act({QStringLiteral("NumeroAto=7")});
    QFile target(f.folder.filePath(QStringLiteral("elsewhere.xml")));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write(linked);
    target.close();
    // On this platform QFile::link makes a symbolic link, so linked.xml resolves to elsewhere.xml
    // outside the drop folder.
    QVERIFY(QFile::link(target.fileName(), f.xmlFolder() + QStringLiteral("/linked.xml")));
    f.drop(QStringLiteral("good"), QString::fromUtf8(act({QStringLiteral("NumeroAto=8")})), 30000);

    // Three passes, so a report repeated on every pass would show up in the counts below.
    for (int tick = 0; tick < 3; ++tick)
        f.run->TimerValidaArquivosTimer();

    QCOMPARE(f.filesIn(f.values.vCaminhoPreparados).size(), 4);
    for (const QString &odd :
         {QStringLiteral("pipe.xml"), QStringLiteral("broken.xml"), QStringLiteral("folder.xml")}) {
        QCOMPARE(f.historyOf(odd).count(QStringLiteral("não é um arquivo comum")), 1);
        // isSymLink is checked first because exists follows the link and is false for broken.xml.
        QVERIFY2(QFileInfo(f.xmlFolder() + u'/' + odd).isSymLink()
                     || QFileInfo::exists(f.xmlFolder() + u'/' + odd),
                 qPrintable(odd));
    }
    const QString latin1Name = QString::fromLatin1("a\xe7\xe3o.xml");
    QCOMPARE(f.historyOf(latin1Name).count(QStringLiteral("não puderam ser lidos")), 1);
    QCOMPARE(::access((xml + "a\xe7\xe3o.xml").constData(), F_OK), 0);
    QVERIFY(f.filesIn(f.values.vCaminhoRecusado).isEmpty());
    ::unlink((xml + "a\xe7\xe3o.xml").constData()); // a name the temporary folder cannot remove
#endif
}

// Two indexes built to be costly to parse. A single pass must refuse both as structure failures;
// the longest stall is logged and not compared to any limit.
void ArrivalsTest::hostileIndexesAreRefusedWithoutFreezing()
{
    BatchFixture f;
    const QString xml = f.xmlFolder() + u'/';
    {
        // One Resumo element with 200000 distinct attributes, a0 to a199999, all with the value
        // "1".
        QByteArray crowded = "<Coleta><Resumo";
        for (int n = 0; n < 200000; ++n)
            crowded += " a" + QByteArray::number(n) + "=\"1\"";
        crowded += "/></Coleta>";
        append(xml + QStringLiteral("crowded.xml"), crowded);
    }
    {
        QByteArray huge = act({QStringLiteral("NumeroAto=9")});
        // 17 × 1024 × 1024 = 17825792 bytes of comment are inserted just before the first
        // "<Resumo", so the XML stays well formed while passing 17 MiB.
        huge.insert(huge.indexOf("<Resumo"), "<!--" + QByteArray(17 * 1024 * 1024, 'x') + "-->");
        append(xml + QStringLiteral("huge.xml"), huge);
    }
    // In 1000 ms the Schedule takes one pass, at its start, and then only waits.
    const qint64 stall = Schedule().run(*f.run, 1000);
    qInfo("longest event-loop stall over the hostile indexes: %lld ms", stall);

    QCOMPARE(f.filesIn(f.values.vCaminhoRecusado),
             (QStringList{QStringLiteral("crowded.xml"), QStringLiteral("huge.xml")}));
    QVERIFY(f.historyOf(QStringLiteral("crowded.xml")).contains(batchmsg::structureFailure()));
    QVERIFY(f.historyOf(QStringLiteral("huge.xml")).contains(batchmsg::structureFailure()));
}

// The refused set, which has another CnjCartorio, cannot be moved while Recusado cannot be
// written. Both of its files stay whole in place, the problem is recorded once over two passes,
// and the set moves on the first pass after Recusado is a folder again.
void ArrivalsTest::closedRecusadoKeepsTheSetWhole()
{
    BatchFixture f;
    const QByteArray refused = act({QStringLiteral("CnjCartorio=654321")});
    f.drop(QStringLiteral("other"), QString::fromUtf8(refused), 30000);
    // Recusado cannot take files (a file stands where the folder should be).
    QVERIFY(QDir(f.values.vCaminhoRecusado).removeRecursively());
    QFile blocker(f.values.vCaminhoRecusado);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    f.run->TimerValidaArquivosTimer();
    f.run->TimerValidaArquivosTimer();
    QCOMPARE(f.filesIn(f.xmlFolder()), QStringList{QStringLiteral("other.xml")});
    QCOMPARE(f.filesIn(f.pdfFolder()), QStringList{QStringLiteral("other.pdf")});
    // The index is byte for byte as dropped, not truncated or partly moved.
    QCOMPARE(readFile(f.xmlFolder() + QStringLiteral("/other.xml")), refused);
    QCOMPARE(f.historyOf(QStringLiteral("Recusado")).count(QStringLiteral("não aceita gravação")),
             1);
    QVERIFY(f.run->notice().contains(QStringLiteral("Recusado")));

    QVERIFY(QFile::remove(f.values.vCaminhoRecusado));
    QVERIFY(QDir().mkpath(f.values.vCaminhoRecusado));
    f.run->TimerValidaArquivosTimer();
    QCOMPARE(f.filesIn(f.values.vCaminhoRecusado),
             (QStringList{QStringLiteral("other.pdf"), QStringLiteral("other.xml")}));
    QVERIFY(f.run->notice().isEmpty());
}

void ArrivalsTest::fullDiskUnderDataSpeaksPortuguese_data()
{
    // When automatic, Parametros.Processo is set and the run works unattended.
    QTest::addColumn<bool>("automatic");
    QTest::newRow("by hand: one box") << false;
    // Unattended, nobody clicks: the window says it, and the run goes on by itself.
    QTest::newRow("automatic: no box") << true;
}

// Startup is built by hand here so that Data, and with it the store, sits on a 4 MiB volume.
// Filling that volume makes the refusal unable to be written, and freeing it must let the same set
// go through.
void ArrivalsTest::fullDiskUnderDataSpeaksPortuguese()
{
    QFETCH(bool, automatic);
    // A small file system of its own for Data, where this machine lets a test mount one.
    QTemporaryDir workspace;
    const QString data = workspace.filePath(QStringLiteral("Data"));
    QVERIFY(QDir().mkpath(data));
    // 4 << 20 = 4194304 bytes.
    const test::ScratchVolume volume(4 << 20, data);
    if (!volume.isValid())
        QSKIP(volume.whyInvalid());

    test::RecordingMessageBoxes messages;
    test::FixedClock clock(QDateTime(QDate(2026, 12, 11), QTime(12, 0)));
    StartupSequence startup(
        {workspace.path(), QStringLiteral("CARTORIO-01"), [](const QString &) { return false; }},
        messages, clock);
    DataModule &store = startup.createDataModule();
    startup.prepareWorkspace();
    startup.values().appVersion = QStringLiteral("3.0.0.1");
    Parametros parametros = store.parametros();
    parametros.Cns = QStringLiteral("123456");
    parametros.CaminhoXml = workspace.filePath(QStringLiteral("XML"));
    parametros.CaminhoPdf = workspace.filePath(QStringLiteral("PDF"));
    parametros.Processo = automatic;
    store.postParametros(parametros);
    QDir().mkpath(*parametros.CaminhoXml);
    QDir().mkpath(*parametros.CaminhoPdf);
    ValidationRun run(store, startup.values(), clock, messages);
    run.setSettlingTime(0);
    run.setDocumentWait(0);
    // After the first failure the run pauses 300 ms, which the automatic case waits out before its
    // last pass.
    run.setFirstFailurePause(300);

    // Fill the disk, then drop a set whose refusal must be written.
    QFile filler(data + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(64 * 1024, 'f');
    // Writes 64 KiB blocks until a write or a flush falls short, which means the volume is full.
    while (filler.write(block) == block.size() && filler.flush()) { }
    filler.close();
    const QByteArray refused = act({QStringLiteral("CnjCartorio=654321")});
    append(*parametros.CaminhoXml + QStringLiteral("/ato.xml"), refused);
    // Clears boxes shown during start-up, so only what the three passes show is counted.
    messages.clear();
    for (int tick = 0; tick < 3; ++tick)
        run.TimerValidaArquivosTimer();

    QCOMPARE(readFile(*parametros.CaminhoXml + QStringLiteral("/ato.xml")), refused);
    if (automatic) {
        QVERIFY(messages.shown().empty());
        QCOMPARE(run.notice(), SqlConnection::diskFullText());
    } else {
        // By hand, exactly one box over three passes, carrying the store's disk-full text.
        QCOMPARE(messages.texts(), QStringList{SqlConnection::diskFullText()});
    }

    QVERIFY(QFile::remove(filler.fileName()));
    // 400 ms is more than the 300 ms pause set above.
    QTest::qWait(automatic ? 400 : 0); // the run waits out its pause by itself
    run.TimerValidaArquivosTimer();
    QVERIFY(QDir(*parametros.CaminhoXml).isEmpty(QDir::Files));
    // With room again, the refused index has reached Recusado and is gone from XML.
    QVERIFY(QFile::exists(startup.values().vCaminhoRecusado + QStringLiteral("/ato.xml")));
    QVERIFY(run.notice().isEmpty());
    if (automatic) {
        // Told in the history once it takes writes again.
        QString told;
        for (const HistoryRecord &record : store.history().visibleRecords())
            told += record.Erro.value_or(QString());
        QCOMPARE(told.count(SqlConnection::diskFullText()), 1);
    }
}

void ArrivalsTest::fullTempDiskIsSaidOnceAndOvercome()
{
    BatchFixture f;
    // An 8 MiB volume mounted over Temp, where the run builds its packages.
    const test::ScratchVolume temp(8 << 20, f.values.vCaminhoTemp);
    if (!temp.isValid())
        QSKIP(temp.whyInvalid());
    // In a folder of its own: a file in Temp itself would be taken for a stray and moved.
    const QString space = temp.filePath(QStringLiteral("space"));
    QVERIFY(QDir().mkpath(space));
    // fillVolume writes space/filler, the file removed further down to free the volume.
    QVERIFY(test::fillVolume(space, 512 * 1024));
    const QByteArray index = act({QStringLiteral("NumeroAto=1")});
    // 2 << 20 = 2097152 bytes, a document meant not to fit in what is left of Temp.
    const QByteArray document = BatchFixture::documentOfSize(2 << 20);
    append(f.xmlFolder() + QStringLiteral("/ato.xml"), index);
    append(f.pdfFolder() + QStringLiteral("/ato.pdf"), document);

    for (int tick = 0; tick < 4; ++tick)
        f.run->TimerValidaArquivosTimer();
    // Nothing the office wrote is lost, zeroed or refused; the disk is named, once.
    QCOMPARE(readFile(f.xmlFolder() + QStringLiteral("/ato.xml")), index);
    QCOMPARE(readFile(f.pdfFolder() + QStringLiteral("/ato.pdf")), document);
    QVERIFY(f.filesIn(f.values.vCaminhoRecusado).isEmpty());
    QVERIFY(f.messages.shown().empty());
    // The index must not be recorded as blocked; only the disk is named.
    QVERIFY(!f.historyOf(QStringLiteral("ato.xml")).contains(QStringLiteral("bloqueio")));
    QString told;
    for (const HistoryRecord &record : f.store.history().visibleRecords())
        told += record.Erro.value_or(QString());
    QCOMPARE(told.count(QStringLiteral("está cheio")), 1);
    QVERIFY(f.run->notice().contains(QStringLiteral("está cheio")));

    QVERIFY(QFile::remove(space + QStringLiteral("/filler")));
    // One pass after the filler is gone packs the set and clears the notice.
    f.run->TimerValidaArquivosTimer();
    QVERIFY(packed(f, index, document));
    QVERIFY(f.run->notice().isEmpty());
}

// Settling relies on what this process sees change between looks, not on the modification time a
// share reports.
void ArrivalsTest::settlingTrustsOnlyThisComputersClock()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ato.pdf"));
    append(path, "first half");
    // Written on a share whose clock is an hour behind: its times say "long ago".
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                             QFileDevice::FileModificationTime));
    file.close();

    FileSettling settling(300);
    // The first look finds an hour-old modification time, yet the file is not taken as settled.
    QVERIFY(!settling.settledStamp(lookAtFile(path)));
    QTest::qWait(200);
    append(path, " and the rest");
    QTest::qWait(200);
    // The size grew since the look 200 ms ago, so the file is still not settled.
    QVERIFY(!settling.settledStamp(lookAtFile(path)));
    // 350 ms without change is more than the 300 ms settling time.
    QTest::qWait(350);
    const std::optional<FileStamp> stamp = settling.settledStamp(lookAtFile(path));
    QVERIFY(stamp);
    // "first half" has 10 characters and " and the rest" has 13, so the stamp holds all 23 bytes.
    QCOMPARE(stamp->size, qint64(strlen("first half and the rest")));
}

void ArrivalsTest::sideFileWrittenAfterTheListingTravels()
{
    BatchFixture f;
    f.drop(QStringLiteral("a"), QString::fromUtf8(act({QStringLiteral("NumeroAto=1")})));
    f.drop(QStringLiteral("b"), QString::fromUtf8(act({QStringLiteral("NumeroAto=2")})));
    // Written while the pass that listed the folder judges another set.
    connect(f.run.get(), &ValidationRun::setJudged, this, [&](const QString &Arquivo, bool) {
        if (Arquivo == QLatin1String("a.xml"))
            append(f.xmlFolder() + QStringLiteral("/b_CORI.json"), "{\"cori\": 1}");
    });
    // Found when b is judged, it is not what was found settled: b goes on the next pass,
    // with it.
    f.run->TimerValidaArquivosTimer();
    // The second pass packs b together with its late _CORI.json and empties the XML folder.
    f.run->TimerValidaArquivosTimer();
    QVERIFY(f.filesIn(f.xmlFolder()).isEmpty());
    bool carried = false;
    const QString preparados = f.values.vCaminhoPreparados;
    // Looks in every zip in Preparados, since which package carries b is not fixed.
    for (const QString &zip : QDir(preparados).entryList({QStringLiteral("*.zip")})) {
        for (const auto &[name, content] : BatchFixture::zipEntries(preparados + u'/' + zip))
            carried = carried
                || (name.endsWith(QStringLiteral("_CORI.json")) && content == "{\"cori\": 1}");
    }
    QVERIFY(carried);
}

// With a 400 ms document wait, an index that leaves and returns starts its wait over instead of
// being refused at once for the time that has passed.
void ArrivalsTest::indexBackAfterLeavingItsWaitWaitsAgain()
{
    BatchFixture f;
    f.run->setDocumentWait(400);
    QStringList deedFields = IndexFixture::actOfService(2);
    deedFields << QStringLiteral("NumeroAto=3");
    const QByteArray deed = act(deedFields);
    const QString index = f.xmlFolder() + QStringLiteral("/deed.xml");
    append(index, deed);
    // Within the wait, with no document, the deed stays in place.
    f.run->TimerValidaArquivosTimer();
    QVERIFY(QFile::exists(index));

    // The office takes it back, and drops it again well after the wait would have ended.
    const QString away = f.folder.filePath(QStringLiteral("deed.xml"));
    QVERIFY(QFile::rename(index, away));
    // This pass sees the index gone.
    f.run->TimerValidaArquivosTimer();
    // 500 ms, more than the 400 ms wait measured from the first sighting.
    QTest::qWait(500);
    QVERIFY(QFile::rename(away, index));
    f.run->TimerValidaArquivosTimer();
    QVERIFY(QFile::exists(index));
    QVERIFY(f.filesIn(f.values.vCaminhoRecusado).isEmpty());

    // 450 ms after the index came back is longer than the 400 ms wait, so the next pass refuses
    // it.
    QTest::qWait(450);
    f.run->TimerValidaArquivosTimer();
    QVERIFY(!QFile::exists(index));
    QCOMPARE(f.filesIn(f.values.vCaminhoRecusado), QStringList{QStringLiteral("deed.xml")});
}

// A main built on QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(ArrivalsTest)
#include "tst_arrivals.moc"
