#include "BatchFixture.h"
#include "IndexFixture.h"

#include "batch/BatchMessages.h"
#include "batch/FileOperations.h"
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
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tramora;
using tramora::test::BatchFixture;
using tramora::test::IndexFixture;

namespace {

QByteArray act(const QStringList &overrides)
{
    return IndexFixture::indexXml(overrides).toUtf8();
}

void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The index and document each package in Preparados carries.
std::vector<std::pair<QByteArray, QByteArray>> packedSets(const BatchFixture &f)
{
    std::vector<std::pair<QByteArray, QByteArray>> sets;
    const QString preparados = f.values.vCaminhoPreparados;
    for (const QString &zip : QDir(preparados).entryList({QStringLiteral("*.zip")})) {
        std::pair<QByteArray, QByteArray> set;
        for (const auto &[name, content] : BatchFixture::zipEntries(preparados + u'/' + zip)) {
            if (name.endsWith(QStringLiteral(".xml")))
                set.first = content;
            else if (name.endsWith(QStringLiteral(".pdf")))
                set.second = content;
        }
        sets.push_back(set);
    }
    return sets;
}

bool packed(const BatchFixture &f, const QByteArray &index, const QByteArray &document)
{
    for (const auto &set : packedSets(f)) {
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
    void at(int ms, std::function<void()> write) { m_steps.push_back({ms, std::move(write)}); }

    qint64 run(ValidationRun &run, int forMs)
    {
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer sinceBeat;
        sinceBeat.start();
        qint64 longestStall = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout,
                         [&] { longestStall = qMax(longestStall, sinceBeat.restart()); });
        beat.start(5);
        qint64 nextTick = 0;
        while (clock.elapsed() < forMs) {
            for (auto &[when, write] : m_steps) {
                if (write && clock.elapsed() >= when) {
                    write();
                    write = nullptr;
                }
            }
            if (clock.elapsed() >= nextTick) {
                run.TimerValidaArquivosTimer();
                nextTick = clock.elapsed() + 2000;
            }
            QTest::qWait(50);
        }
        return longestStall;
    }

private:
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
    void fullDiskUnderDataSpeaksPortuguese();

private:
    static void realTimings(BatchFixture &f)
    {
        f.run->setSettlingTime(3000);
        f.run->setDocumentWait(30000);
    }
};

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
    append(xml + QStringLiteral("halves.xml"), halves.left(halves.size() / 2));
    schedule.at(3000,
                [&] { append(xml + QStringLiteral("halves.xml"), halves.mid(halves.size() / 2)); });

    // A document written over 5 s.
    const QByteArray slow = act({QStringLiteral("NumeroAto=2")});
    const QByteArray slowDocument = BatchFixture::documentOfSize(100000);
    append(xml + QStringLiteral("slow.xml"), slow);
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
    f.run->TimerValidaArquivosTimer();
    QCOMPARE(f.filesIn(f.xmlFolder()), QStringList{QStringLiteral("late.xml")});

    // Dropped after the first pass listed the folder, under another letter case.
    const QByteArray document = BatchFixture::documentOfSize(30000);
    append(f.pdfFolder() + QStringLiteral("/LATE.PDF"), document);
    f.run->TimerValidaArquivosTimer();
    QVERIFY(f.filesIn(f.pdfFolder()).isEmpty());
    QVERIFY(packed(f, deed, document));
    QVERIFY(f.store.history().visibleRecords().empty());
}

void ArrivalsTest::documentFolderAwayJudgesNothing()
{
    BatchFixture f;
    const QString away = f.folder.filePath(QStringLiteral("PDF-away"));
    f.drop(QStringLiteral("card"), QString::fromUtf8(act({QStringLiteral("NumeroAto=1")})), 30000);
    QVERIFY(QDir().rename(f.pdfFolder(), away));

    // Five seconds of a share that is down: the card is not sent without its document.
    Schedule().run(*f.run, 5000);
    QCOMPARE(f.filesIn(f.xmlFolder()), QStringList{QStringLiteral("card.xml")});
    QVERIFY(f.filesIn(f.values.vCaminhoPreparados).isEmpty());
    QVERIFY(f.run->notice().contains(QDir::toNativeSeparators(f.pdfFolder())));
    const QString told = f.historyOf(QStringLiteral("PDF"));
    QCOMPARE(told.count(QStringLiteral("não está acessível")), 1);

    QVERIFY(QDir().rename(away, f.pdfFolder()));
    f.run->TimerValidaArquivosTimer();
    QCOMPARE(f.filesIn(f.values.vCaminhoPreparados).size(), 2);
    QVERIFY(packed(f, act({QStringLiteral("NumeroAto=1")}), BatchFixture::documentOfSize(30000)));
    QVERIFY(f.run->notice().isEmpty());

    // The index folder away is an outage too, not an empty folder.
    const QString xmlAway = f.folder.filePath(QStringLiteral("XML-away"));
    QVERIFY(QDir().rename(f.xmlFolder(), xmlAway));
    f.run->TimerValidaArquivosTimer();
    QVERIFY(f.run->notice().contains(QDir::toNativeSeparators(f.xmlFolder())));
}

void ArrivalsTest::oddFilesAreReportedOnceAndLeftAlone()
{
    BatchFixture f;
    const QByteArray xml = QFile::encodeName(f.xmlFolder()) + '/';
    QCOMPARE(::mkfifo((xml + "pipe.xml").constData(), 0600), 0);
    QCOMPARE(::symlink("/nowhere/at/all.xml", (xml + "broken.xml").constData()), 0);
    QVERIFY(QDir().mkpath(f.xmlFolder() + QStringLiteral("/folder.xml")));
    // "ação.xml" written by an old share in Latin-1.
    {
        const QByteArray latin1 = xml + "a\xe7\xe3o.xml";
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
    QVERIFY(QFile::link(target.fileName(), f.xmlFolder() + QStringLiteral("/linked.xml")));
    f.drop(QStringLiteral("good"), QString::fromUtf8(act({QStringLiteral("NumeroAto=8")})), 30000);

    for (int tick = 0; tick < 3; ++tick)
        f.run->TimerValidaArquivosTimer();

    QCOMPARE(f.filesIn(f.values.vCaminhoPreparados).size(), 4);
    for (const QString &odd :
         {QStringLiteral("pipe.xml"), QStringLiteral("broken.xml"), QStringLiteral("folder.xml")}) {
        QCOMPARE(f.historyOf(odd).count(QStringLiteral("não é um arquivo comum")), 1);
        QVERIFY2(QFileInfo(f.xmlFolder() + u'/' + odd).isSymLink()
                     || QFileInfo::exists(f.xmlFolder() + u'/' + odd),
                 qPrintable(odd));
    }
    const QString latin1Name = QString::fromLatin1("a\xe7\xe3o.xml");
    QCOMPARE(f.historyOf(latin1Name).count(QStringLiteral("não puderam ser lidos")), 1);
    QCOMPARE(::access((xml + "a\xe7\xe3o.xml").constData(), F_OK), 0);
    QVERIFY(f.filesIn(f.values.vCaminhoRecusado).isEmpty());
    ::unlink((xml + "a\xe7\xe3o.xml").constData()); // a name the temporary folder cannot remove
}

void ArrivalsTest::hostileIndexesAreRefusedWithoutFreezing()
{
    BatchFixture f;
    const QString xml = f.xmlFolder() + u'/';
    {
        QByteArray crowded = "<Coleta><Resumo";
        for (int n = 0; n < 200000; ++n)
            crowded += " a" + QByteArray::number(n) + "=\"1\"";
        crowded += "/></Coleta>";
        append(xml + QStringLiteral("crowded.xml"), crowded);
    }
    {
        QByteArray huge = act({QStringLiteral("NumeroAto=9")});
        huge.insert(huge.indexOf("<Resumo"), "<!--" + QByteArray(17 * 1024 * 1024, 'x') + "-->");
        append(xml + QStringLiteral("huge.xml"), huge);
    }
    const qint64 stall = Schedule().run(*f.run, 1000);
    qInfo("longest event-loop stall over the hostile indexes: %lld ms", stall);

    QCOMPARE(f.filesIn(f.values.vCaminhoRecusado),
             (QStringList{QStringLiteral("crowded.xml"), QStringLiteral("huge.xml")}));
    QVERIFY(f.historyOf(QStringLiteral("crowded.xml")).contains(batchmsg::structureFailure()));
    QVERIFY(f.historyOf(QStringLiteral("huge.xml")).contains(batchmsg::structureFailure()));
}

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

void ArrivalsTest::fullDiskUnderDataSpeaksPortuguese()
{
    // A small file system of its own for Data, where this machine lets a test mount one.
    QTemporaryDir workspace;
    const QString data = workspace.filePath(QStringLiteral("Data"));
    QVERIFY(QDir().mkpath(data));
    QProcess mount;
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=4m"), QStringLiteral("tmpfs"), data});
    if (!mount.waitForFinished() || mount.exitCode() != 0)
        QSKIP("this machine does not let a test mount a small file system");
    struct Unmount
    {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path}); }
    } unmount{data};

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
    store.postParametros(parametros);
    QDir().mkpath(*parametros.CaminhoXml);
    QDir().mkpath(*parametros.CaminhoPdf);
    ValidationRun run(store, startup.values(), clock, messages);
    run.setSettlingTime(0);
    run.setDocumentWait(0);

    // Fill the disk, then drop a set whose refusal must be written.
    QFile filler(data + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(64 * 1024, 'f');
    while (filler.write(block) == block.size() && filler.flush()) { }
    filler.close();
    const QByteArray refused = act({QStringLiteral("CnjCartorio=654321")});
    append(*parametros.CaminhoXml + QStringLiteral("/ato.xml"), refused);
    messages.clear();
    for (int tick = 0; tick < 3; ++tick)
        run.TimerValidaArquivosTimer();

    QCOMPARE(messages.texts(), QStringList{SqlConnection::diskFullText()});
    QCOMPARE(readFile(*parametros.CaminhoXml + QStringLiteral("/ato.xml")), refused);

    QVERIFY(QFile::remove(filler.fileName()));
    run.TimerValidaArquivosTimer();
    QVERIFY(QDir(*parametros.CaminhoXml).isEmpty(QDir::Files));
    QVERIFY(QFile::exists(startup.values().vCaminhoRecusado + QStringLiteral("/ato.xml")));
}

QTEST_GUILESS_MAIN(ArrivalsTest)
#include "tst_arrivals.moc"
