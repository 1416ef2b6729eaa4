// The office may write a set's files anew at any instant while the run holds them: between
// the judgment and the move, or while a member is being copied to another volume. Whatever
// it writes is either taken whole with the files it was judged with, or still waits.

#include "BatchFixture.h"
#include "IndexFixture.h"
#include "ScratchVolume.h"

#include "batch/FileTaking.h"
#include "batch/PackingJournal.h"
#include "platform/FileStamp.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

using namespace tramora;
using tramora::test::BatchFixture;
using tramora::test::IndexFixture;
using tramora::test::ScratchVolume;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray act(const QStringList &overrides)
{
    return IndexFixture::indexXml(overrides).toUtf8();
}

QByteArray faultyAct()
{
    return act({QStringLiteral("NumeroAto=7"), QStringLiteral("CnjCartorio=654321")});
}

QByteArray document(char fill, qint64 bytes)
{
    QByteArray content = BatchFixture::documentOfSize(bytes);
    content.replace('x', fill);
    return content;
}

// The drop folders of the fixture's office, on the fixture's own disk or on another volume.
struct DropFolders
{
    QString xml;
    QString pdf;

    QString index() const { return xml + QStringLiteral("/ato.xml"); }
    QString document() const { return pdf + QStringLiteral("/ato.pdf"); }
};

DropFolders dropFoldersOn(BatchFixture &f, const QString &root)
{
    DropFolders folders{root + QStringLiteral("/XML"), root + QStringLiteral("/PDF")};
    QDir().mkpath(folders.xml);
    QDir().mkpath(folders.pdf);
    Parametros parametros = f.store.parametros();
    parametros.CaminhoXml = folders.xml;
    parametros.CaminhoPdf = folders.pdf;
    f.store.postParametros(parametros);
    return folders;
}

// Runs action once, from another thread, as soon as a partial copy of a document shows in
// folder: the instant a member is being copied across volumes.
class WhileCopying
{
public:
    WhileCopying(const QString &folder, std::function<void()> action,
                 const QString &extension = QStringLiteral("pdf"))
        : m_thread([this, folder, action = std::move(action), extension] {
            const QRegularExpression partial(
                QStringLiteral("\\.%1(\\.tramora)+\\.[A-Za-z0-9]{6}$").arg(extension));
            const QDir dir(folder);
            while (!m_stop) {
                for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
                    if (partial.match(name).hasMatch()) {
                        action();
                        m_done = true;
                        return;
                    }
                }
            }
        })
    { }
    ~WhileCopying() { stop(); }

    bool stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_done;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

void runTicks(BatchFixture &f, int ticks = 4)
{
    for (int tick = 0; tick < ticks; ++tick)
        f.run->TimerValidaArquivosTimer();
}

enum class Instant { Judged, Copying };

} // namespace

class RewritesTest : public QObject
{
    Q_OBJECT

private slots:
    void rewriteAtTheInstantsThatMatter_data();
    void rewriteAtTheInstantsThatMatter();
    void returnedFilesNeverReplaceTheOfficesNewerOne_data();
    void returnedFilesNeverReplaceTheOfficesNewerOne();
    void killedTakeIsUndoneAtStart();
    void undoneRefusalKeepsWhatRecusadoHeld();
};

void RewritesTest::rewriteAtTheInstantsThatMatter_data()
{
    QTest::addColumn<bool>("otherVolume");
    QTest::addColumn<int>("instant");
    QTest::addColumn<QString>("change");
    const QStringList judged{QStringLiteral("index not an act after acceptance"),
                             QStringLiteral("document arrives after judgment without one"),
                             QStringLiteral("document rewritten after acceptance"),
                             QStringLiteral("refused index corrected after judgment")};
    for (bool otherVolume : {false, true}) {
        for (const QString &change : judged) {
            QTest::addRow("%s, %s", qPrintable(change), otherVolume ? "other volume" : "same disk")
                << otherVolume << int(Instant::Judged) << change;
        }
    }
    QTest::newRow("document rewritten while copied into Temp")
        << true << int(Instant::Copying) << QStringLiteral("accepted");
    QTest::newRow("document rewritten while copied into Recusado")
        << true << int(Instant::Copying) << QStringLiteral("refused");
}

void RewritesTest::rewriteAtTheInstantsThatMatter()
{
    QFETCH(bool, otherVolume);
    QFETCH(int, instant);
    QFETCH(QString, change);

    ScratchVolume volume(256 << 20);
    if (otherVolume && !volume.isValid())
        QSKIP(volume.whyInvalid());
    BatchFixture f;
    const DropFolders drop = dropFoldersOn(f, otherVolume ? volume.path() : f.folder.path());
    runTicks(f, 1); // start-up work done before anything is dropped

    const QByteArray good = act({QStringLiteral("NumeroAto=7")});
    const QByteArray first = document('a', 30000);
    const QByteArray second = document('b', 40000);
    const QByteArray notAPdf("not a document at all");
    const QString recusado = f.values.vCaminhoRecusado;

    if (instant == int(Instant::Copying)) {
        // Large enough that the copy takes a while; the office writes the next version
        // under the same name while it runs.
        const QByteArray large = document('a', 24 << 20);
        writeFile(drop.index(), change == QLatin1String("accepted") ? good : faultyAct());
        writeFile(drop.document(), large);
        WhileCopying rewrite(change == QLatin1String("accepted") ? f.values.vCaminhoTemp : recusado,
                             [&] { writeFile(drop.document(), second); });
        runTicks(f, 1);
        QVERIFY2(rewrite.stop(), "the copy was never seen under way");
        runTicks(f);
        if (change == QLatin1String("accepted")) {
            QCOMPARE(f.packedSets().size(), std::size_t(1));
            QVERIFY(f.packedSets().front() == std::make_pair(good, large));
        } else {
            QVERIFY(f.packedSets().empty());
            QVERIFY(readFile(recusado + QStringLiteral("/ato.pdf")) == large);
        }
        // The new version waits for its index; nothing deleted it.
        QVERIFY(readFile(drop.document()) == second);
        return;
    }

    std::function<void()> rewrite;
    if (change == QLatin1String("index not an act after acceptance")) {
        writeFile(drop.index(), good);
        writeFile(drop.document(), first);
        rewrite = [&] { writeFile(drop.index(), "<not-an-act/>"); };
    } else if (change == QLatin1String("document arrives after judgment without one")) {
        writeFile(drop.index(), good);
        rewrite = [&] { writeFile(drop.document(), notAPdf); };
    } else if (change == QLatin1String("document rewritten after acceptance")) {
        writeFile(drop.index(), good);
        writeFile(drop.document(), first);
        rewrite = [&] { writeFile(drop.document(), notAPdf); };
    } else {
        writeFile(drop.index(), faultyAct());
        writeFile(drop.document(), first);
        rewrite = [&] { writeFile(drop.index(), good); };
    }
    bool rewritten = false;
    connect(f.run.get(), &ValidationRun::setJudged, this, [&](const QString &, bool) {
        if (!rewritten) {
            rewritten = true;
            rewrite();
        }
    });
    runTicks(f);
    QVERIFY(rewritten);
    QVERIFY(f.filesIn(drop.xml).isEmpty());

    if (change == QLatin1String("refused index corrected after judgment")) {
        QVERIFY(f.filesIn(recusado).isEmpty());
        QCOMPARE(f.packedSets().size(), std::size_t(1));
        QVERIFY(f.packedSets().front() == std::make_pair(good, first));
        return;
    }
    // What was written after the judgment is judged on its own, and refused.
    QVERIFY(f.packedSets().empty());
    if (change == QLatin1String("index not an act after acceptance")) {
        QCOMPARE(readFile(recusado + QStringLiteral("/ato.xml")), QByteArray("<not-an-act/>"));
    } else {
        QCOMPARE(readFile(recusado + QStringLiteral("/ato.xml")), good);
        QCOMPARE(readFile(recusado + QStringLiteral("/ato.pdf")), notAPdf);
    }
}

void RewritesTest::returnedFilesNeverReplaceTheOfficesNewerOne_data()
{
    QTest::addColumn<bool>("otherVolume");
    QTest::newRow("same disk") << false;
    QTest::newRow("other volume") << true;
}

void RewritesTest::returnedFilesNeverReplaceTheOfficesNewerOne()
{
    QFETCH(bool, otherVolume);
    ScratchVolume volume(16 << 20);
    if (otherVolume && !volume.isValid())
        QSKIP(volume.whyInvalid());
    QTemporaryDir here;
    const QString drop = otherVolume ? volume.path() : here.path();
    const QString recusado = here.filePath(QStringLiteral("Recusado"));
    QDir().mkpath(recusado);
    const QString working = here.filePath(QStringLiteral("working.xml"));
    const QString original = drop + QStringLiteral("/ato.xml");
    std::vector<RecoveryNote> notes;

    // Free name: the file goes back.
    writeFile(working, "judged");
    returnFile(working, original, recusado, notes);
    QCOMPARE(readFile(original), QByteArray("judged"));
    QVERIFY(!QFileInfo::exists(working));
    QVERIFY(notes.empty());

    // The office wrote a newer version meanwhile: it stays, the older one goes to Recusado.
    writeFile(working, "older");
    writeFile(original, "newer");
    returnFile(working, original, recusado, notes);
    QCOMPARE(readFile(original), QByteArray("newer"));
    QCOMPARE(readFile(recusado + QStringLiteral("/ato.xml")), QByteArray("older"));
    QCOMPARE(notes.size(), std::size_t(1));
    // Again, with Recusado holding the version kept before: both stay there.
    writeFile(working, "between");
    returnFile(working, original, recusado, notes);
    QCOMPARE(readFile(original), QByteArray("newer"));
    QCOMPARE(readFile(recusado + QStringLiteral("/ato.xml")), QByteArray("older"));
    QCOMPARE(readFile(recusado + QStringLiteral("/ato (2).xml")), QByteArray("between"));
    QCOMPARE(notes.size(), std::size_t(2));
    // A refused member returned from Recusado while the office's newer file has its name: it
    // stays in Recusado as it is.
    returnFile(recusado + QStringLiteral("/ato.xml"), original, recusado, notes);
    QCOMPARE(readFile(original), QByteArray("newer"));
    QCOMPARE(readFile(recusado + QStringLiteral("/ato.xml")), QByteArray("older"));
    QCOMPARE(QDir(recusado).entryList(QDir::Files).size(), 2);

    // A take whose file changed after its judgment leaves that file where it was.
    const std::optional<FileStamp> judged = fileStampOf(original);
    QTest::qWait(5);
    writeFile(original, "newest");
    QCOMPARE(
        takeJudgedFile(original, judged, here.filePath(QStringLiteral("t.xml")), recusado, notes),
        Taken::Changed);
    QCOMPARE(readFile(original), QByteArray("newest"));
    QCOMPARE(QDir(drop).entryList(QDir::Files), QStringList{QStringLiteral("ato.xml")});
}

void RewritesTest::killedTakeIsUndoneAtStart()
{
    BatchFixture f;
    // A take killed after it set the index aside; the office has since written a new document.
    const QString index = f.xmlFolder() + QStringLiteral("/ato.xml");
    writeFile(asidePath(index), act({QStringLiteral("NumeroAto=7")}));
    writeFile(f.pdfFolder() + QStringLiteral("/ato.pdf"), document('a', 30000));
    writeFile(asidePath(f.pdfFolder() + QStringLiteral("/other.pdf")), "older");
    writeFile(f.pdfFolder() + QStringLiteral("/other.pdf"), "newer");
    // A refusal killed after the document's copy reached Recusado, before the file set aside
    // was removed: the document is refused already and must not come back as a second copy.
    const QString recusado = f.values.vCaminhoRecusado;
    writeFile(recusado + QStringLiteral("/refused.pdf"), "refused");
    writeFile(asidePath(f.pdfFolder() + QStringLiteral("/refused.pdf")), "refused");
    // A packing killed while its index was set aside, the same bytes having been refused once
    // before: the set's journal brings the index back to be judged again.
    const QByteArray resent = act({QStringLiteral("NumeroAto=8")});
    const QString again = f.xmlFolder() + QStringLiteral("/again.xml");
    writeFile(recusado + QStringLiteral("/again.xml"), resent);
    writeFile(asidePath(again), resent);
    PackingJournal journal;
    const QString base = f.values.vCaminhoTemp + QStringLiteral("/123456_20261211120000042");
    journal.indexName = QStringLiteral("again.xml");
    journal.members = {{again, base + QStringLiteral(".xml")}};
    journal.zip = base + QStringLiteral(".zip");
    journal.marker = base + QStringLiteral("-pdf.txt");
    QVERIFY(journal.write(base + PackingJournal::suffix()));

    // Copies a killed move across volumes left half made, beside their targets.
    writeFile(recusado + QStringLiteral("/refused.pdf.tramora.Ab12Cd"), "refu");
    writeFile(f.pdfFolder() + QStringLiteral("/other.pdf.tramora.x9Y8z7"), "old");

    f.run->recoverTemp();
    QCOMPARE(f.filesIn(f.xmlFolder()),
             (QStringList{QStringLiteral("again.xml"), QStringLiteral("ato.xml")}));
    QCOMPARE(readFile(again), resent);
    QCOMPARE(f.filesIn(f.pdfFolder()),
             (QStringList{QStringLiteral("ato.pdf"), QStringLiteral("other.pdf")}));
    QCOMPARE(readFile(recusado + QStringLiteral("/refused.pdf")), QByteArray("refused"));
    QCOMPARE(readFile(f.pdfFolder() + QStringLiteral("/other.pdf")), QByteArray("newer"));
    QCOMPARE(readFile(recusado + QStringLiteral("/other.pdf")), QByteArray("older"));
    QCOMPARE(f.filesIn(recusado),
             (QStringList{QStringLiteral("again.xml"), QStringLiteral("other.pdf"),
                          QStringLiteral("refused.pdf")}));
    QVERIFY(f.filesIn(f.values.vCaminhoTemp).isEmpty());
    runTicks(f, 1);
    QVERIFY(!f.packedSets().empty());
}

void RewritesTest::undoneRefusalKeepsWhatRecusadoHeld()
{
    ScratchVolume volume(256 << 20);
    if (!volume.isValid())
        QSKIP(volume.whyInvalid());
    BatchFixture f;
    const DropFolders drop = dropFoldersOn(f, volume.path());
    runTicks(f, 1);
    const QString recusado = f.values.vCaminhoRecusado;
    const QString earlier = recusado + QStringLiteral("/ato.xml");
    writeFile(earlier, "an earlier refused version");

    // A refused index large enough that its copy takes a while; its document is written anew
    // meanwhile, so the refusal is undone after the index reached Recusado.
    const QByteArray index = faultyAct() + QByteArray(3 << 20, '\n');
    writeFile(drop.index(), index);
    writeFile(drop.document(), document('a', 30000));
    WhileCopying rewrite(
        recusado, [&] { writeFile(drop.document(), document('b', 40000)); }, QStringLiteral("xml"));
    runTicks(f, 1);
    QVERIFY2(rewrite.stop(), "the copy was never seen under way");
    QCOMPARE(readFile(earlier), QByteArray("an earlier refused version"));
    QVERIFY(readFile(drop.index()) == index);

    // Judged again with the new document, the set is refused whole.
    runTicks(f);
    QVERIFY(readFile(earlier) == index);
    QVERIFY(readFile(recusado + QStringLiteral("/ato.pdf")) == document('b', 40000));
}

QTEST_GUILESS_MAIN(RewritesTest)
#include "tst_rewrites.moc"
