// The office writes its sets anew under the same names, at random instants, while the batch
// driver judges, packs and refuses them and is killed and started again. The drop folders are
// on another file system than the workspace, so every take is a copy. Whatever version the
// office wrote ends packed whole beside a partner it stood with, refused with its reasons,
// waiting in the drop folders, or replaced by the office's own later write: never lost, never
// mixed with a version it never met, never cut short.

#include "CrashHarness.h"
#include "IndexFixture.h"
#include "ScratchVolume.h"

#include "batch/BatchMessages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>

#ifndef Q_OS_WIN
#include <fcntl.h>
#endif

using namespace tramora;
using tramora::test::BatchDriver;
using tramora::test::IndexFixture;
using tramora::test::ScratchVolume;

namespace {

constexpr int setCount = 70;
constexpr int maxKills = 20;

enum class Kind { Index, Document };

struct VersionId
{
    int set = 0;
    Kind kind = Kind::Index;
    int generation = 0;
    // In this order, a version is followed by the later versions of its own file.
    auto operator<=>(const VersionId &) const = default;
};

#ifdef Q_OS_WIN
// Windows swaps no two names at once; the test needs a volume of its own there anyway, which
// it cannot have.
int renameWith(const char *, const char *, bool)
{
    errno = ENOSYS;
    return -1;
}
#else
// Swaps the two names at once when exchange is true, else names from to when to is free.
int renameWith(const char *from, const char *to, bool exchange)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE);
}
#endif

QString describe(const VersionId &id)
{
    return QStringLiteral("%1 %2 of set %3")
        .arg(id.kind == Kind::Index ? QStringLiteral("index") : QStringLiteral("document"))
        .arg(id.generation)
        .arg(id.set);
}

// What the office knows of a version it wrote, in the office's own steps (one step a file
// placed under its name).
struct Version
{
    QByteArray content;
    qint64 placed = 0;
    // The step of the office's write that took this version's place under its name, while
    // this version stood there; never, when no write of the office found it there.
    qint64 replaced = std::numeric_limits<qint64>::max();

    bool wasReplaced() const { return replaced != std::numeric_limits<qint64>::max(); }
};

// The office software: each generation of a set is a document and then its index, each
// written whole under a name of its own and then swapped in under the set's name in one
// step. The swap hands back whatever stood under the name, so the office knows exactly which
// version its write replaced; a version the run had already set aside or taken is not there
// and is never counted as replaced.
class Office
{
public:
    explicit Office(const QString &root)
        : xml(root + QStringLiteral("/XML"))
        , pdf(root + QStringLiteral("/PDF"))
        , staging(root + QStringLiteral("/Escrita"))
    {
        for (const QString &folder : {xml, pdf, staging})
            QDir().mkpath(folder);
    }

    // Between the document and its index the run may judge the older index with the new
    // document; a pause there makes that instant wider.
    void writeGeneration(int set, int pauseMs = 0)
    {
        const int generation = ++m_generations[set];
        place(set, generation, Kind::Document, documentContent(set, generation));
        QTest::qSleep(pauseMs);
        place(set, generation, Kind::Index, indexContent(set, generation));
    }

    int generationsOf(int set) const
    {
        const auto found = m_generations.find(set);
        return found == m_generations.end() ? 0 : found->second;
    }

    // Some generations are refused: a package never holds one of them.
    static bool isRefused(int set, int generation) { return (set * 7 + generation) % 5 == 0; }

    static QString indexName(int set) { return QStringLiteral("ato%1.xml").arg(set); }
    static QString documentName(int set) { return QStringLiteral("ato%1.pdf").arg(set); }

    std::optional<VersionId> identify(const QByteArray &content) const
    {
        const auto found = m_byContent.find(content);
        if (found == m_byContent.end())
            return std::nullopt;
        return found->second;
    }

    const std::map<VersionId, Version> &versions() const { return m_versions; }
    // Files found under the set names that are no version the office wrote.
    const QStringList &strangers() const { return m_strangers; }

    const QString xml;
    const QString pdf;
    const QString staging;

private:
    // Each version differs in size from every other version of its file, so that even a stamp
    // with a coarse clock tells them apart.
    static QByteArray indexContent(int set, int generation)
    {
        QStringList overrides{QStringLiteral("NumeroAto=%1").arg(set)};
        if (isRefused(set, generation))
            overrides << QStringLiteral("CnjCartorio=654321");
        return IndexFixture::indexXml(overrides).toUtf8()
            + QStringLiteral("<!-- ato %1 geracao %2 %3-->\n")
                  .arg(set)
                  .arg(generation)
                  .arg(QString(generation, u' '))
                  .toUtf8();
    }

    static QByteArray documentContent(int set, int generation)
    {
        QByteArray content
            = QStringLiteral("%PDF-1.4\n%ato %1 geracao %2\n").arg(set).arg(generation).toLatin1();
        // Incompressible, so that deflating takes a while and kills land inside it.
        QByteArray noise(150000 + set * 96 + generation * 4, Qt::Uninitialized);
        QRandomGenerator(quint32(set * 1000 + generation))
            .fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        return content + noise;
    }

    void place(int set, int generation, Kind kind, const QByteArray &content)
    {
        const VersionId id{set, kind, generation};
        const QString name
            = kind == Kind::Index ? xml + u'/' + indexName(set) : pdf + u'/' + documentName(set);
        const QString staged = staging + QStringLiteral("/next");
        test::writeFile(staged, content);
        const QByteArray from = QFile::encodeName(staged);
        const QByteArray to = QFile::encodeName(name);
        const qint64 step = ++m_step;
        for (;;) {
            if (renameWith(from.constData(), to.constData(), true) == 0) {
                QFile displaced(staged);
                QVERIFY(displaced.open(QIODevice::ReadOnly));
                const std::optional<VersionId> old = identify(displaced.readAll());
                if (old)
                    m_versions[*old].replaced = step;
                else
                    m_strangers << name;
                QVERIFY(QFile::remove(staged));
                break;
            }
            QCOMPARE(errno, ENOENT); // nothing under the name: placed without replacing
            if (renameWith(from.constData(), to.constData(), false) == 0)
                break;
            QCOMPARE(errno, EEXIST); // the run returned a file meanwhile: swap again
        }
        Version &version = m_versions[id];
        version.content = content;
        version.placed = step;
        m_byContent[content] = id;
    }

    qint64 m_step = 0;
    std::map<int, int> m_generations;
    std::map<VersionId, Version> m_versions;
    std::map<QByteArray, VersionId> m_byContent;
    QStringList m_strangers;
};

// Where each version was found at the end: the files that hold it.
struct Findings
{
    std::map<VersionId, QStringList> packed;
    std::map<VersionId, QStringList> refused;
    std::map<VersionId, QStringList> waiting;
    QStringList strangers; // files that are no whole version the office wrote
    QStringList mixed; // packages whose index and document never stood together

    // Whether another version of the same file stands in Recusado under the file's own name:
    // a refusal replaces there whatever file has its name (only a version kept with a note
    // takes a numbered name instead), so Recusado holds under a name the last file refused
    // under it.
    bool replacedByRefusal(const VersionId &id, const QString &recusado) const
    {
        const QString ownName = recusado + u'/'
            + (id.kind == Kind::Index ? Office::indexName(id.set) : Office::documentName(id.set));
        for (const auto &[other, paths] : refused) {
            if (other.set == id.set && other.kind == id.kind && paths.contains(ownName))
                return true;
        }
        return false;
    }

    // For a lost version's report: the versions of its file that stand in Recusado.
    QString inRecusado(const VersionId &id) const
    {
        QStringList found;
        for (const auto &[other, paths] : refused) {
            if (other.set == id.set && other.kind == id.kind)
                found << describe(other) + QStringLiteral(" as ") + paths.join(u' ');
        }
        return found.isEmpty() ? QString()
                               : QStringLiteral(" (Recusado holds ") + found.join(u',') + u')';
    }

    QStringList placesOf(const VersionId &id) const
    {
        QStringList places;
        for (const auto *where : {&packed, &refused, &waiting}) {
            const auto found = where->find(id);
            if (found != where->end())
                places += found->second;
        }
        return places;
    }
};

void findIn(const QString &folder, const Office &office, std::map<VersionId, QStringList> &where,
            Findings &findings)
{
    for (const auto &[content, names] : test::filesByContent(folder)) {
        const std::optional<VersionId> id = office.identify(content);
        for (const QString &name : names)
            (id ? where[*id] : findings.strangers) << folder + u'/' + name;
    }
}

// A package's index and document were judged together: at that instant both stood under
// their names. The office knows, for each version, the step it was placed under its name and
// the step its own later write replaced it there; a version stands under its name (or is in
// the run's hands) only between the two. So a package may pair two versions of one set only
// when those spans overlap: the document was placed before the index was replaced, and the
// index before the document was replaced. Because the office writes a generation's document
// just before its index, the pairs this allows are a generation's index with its own document
// or with the next generation's document written while the index still waited.
bool stoodTogether(const Version &index, const Version &document)
{
    return document.placed < index.replaced && index.placed < document.replaced;
}

void findPackaged(const QString &prepared, const Office &office, Findings &findings,
                  int &withNextDocument)
{
    for (const auto &[zip, package] : test::packagesIn(prepared)) {
        std::optional<VersionId> index;
        std::optional<VersionId> document;
        for (const auto &[name, content] : package) {
            const std::optional<VersionId> id = office.identify(content);
            if (!id) {
                findings.strangers << zip + u':' + name;
                continue;
            }
            findings.packed[*id] << zip + u':' + name;
            (id->kind == Kind::Index ? index : document) = id;
        }
        if (!index) {
            findings.mixed << QStringLiteral("a package without an index");
            continue;
        }
        if (Office::isRefused(index->set, index->generation))
            findings.mixed << describe(*index) + QStringLiteral(", a refused act, packed");
        if (!document)
            continue; // judged while no document stood under the name
        const Version &i = office.versions().at(*index);
        const Version &d = office.versions().at(*document);
        if (index->set != document->set || !stoodTogether(i, d))
            findings.mixed << describe(*index) + QStringLiteral(" with ") + describe(*document);
        withNextDocument += document->generation > index->generation;
    }
}

} // namespace

class RewriteCrashTest : public QObject
{
    Q_OBJECT

private slots:
    void rewrittenSetsSurviveKills();
};

void RewriteCrashTest::rewrittenSetsSurviveKills()
{
    ScratchVolume volume(512 << 20);
    if (!volume.isValid())
        QSKIP(volume.whyInvalid());
    QTemporaryDir workspace;
    Office office(volume.path());
    for (int set = 1; set <= setCount; ++set)
        office.writeGeneration(set);

    QRandomGenerator random(20261213);
    // Mostly a set the run is about to take or is taking (it goes through the index folder in
    // name order), sometimes any set, already taken or not: an act sent anew.
    const auto pickSet = [&] {
        QStringList waiting
            = QDir(office.xml).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
        if (!waiting.isEmpty() && random.bounded(4) != 0) {
            const QString name = waiting.at(
                random.bounded(2) == 0 ? 0 : random.bounded(qMin(3, int(waiting.size()))));
            return name.mid(3, name.size() - 7).toInt();
        }
        return random.bounded(1, setCount + 1);
    };
    int rewrites = 0;
    const auto rewrite = [&] {
        ++rewrites;
        office.writeGeneration(pickSet(), random.bounded(3) == 0 ? random.bounded(1, 8) : 0);
    };

    const QString temp = workspace.path() + QStringLiteral("/Temp");
    int kills = 0;
    int killsInsidePacking = 0; // Temp held something of a set at the kill
    bool finished = false;
    // The office writes while kills are still to come; the last run then ends by itself.
    for (int attempt = 0; attempt < 10 * maxKills && !finished; ++attempt) {
        BatchDriver driver;
        QVERIFY(driver.start({workspace.path(), volume.path()}));
        const bool officeWrites = kills < maxKills;
        const int killAfter = random.bounded(0, 400);
        QElapsedTimer alive;
        alive.start();
        bool ended = false;
        while (!(ended = driver.endsWithin(random.bounded(1, 20)))) {
            if (officeWrites && alive.elapsed() >= killAfter)
                break;
            QVERIFY2(alive.elapsed() < 120000, "the driver never emptied the index folder");
            if (officeWrites && random.bounded(2) == 0)
                rewrite();
            if (QTest::currentTestFailed())
                return;
        }
        if (ended) {
            // While the office writes a set anew faster than the run takes it, the set waits
            // on; the driver gives up after its passes and is started again.
            QVERIFY2(driver.endedWell() || (officeWrites && driver.endedWithFilesLeft()),
                     qPrintable(test::treeOf(volume.path()).join(u' ')));
            finished = !officeWrites && driver.endedWell();
        } else {
            driver.kill();
            ++kills;
            killsInsidePacking += !QDir(temp).isEmpty(QDir::Files);
        }
        // Also while no run is there: what a killed run left set aside meets a newer version.
        if (!finished && (ended || random.bounded(2) == 0))
            rewrite();
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(finished);
    QVERIFY2(office.strangers().isEmpty(), qPrintable(office.strangers().join(u'\n')));

    QVERIFY(QDir(temp).isEmpty(QDir::Files | QDir::Hidden));
    QVERIFY(QDir(office.staging).isEmpty(QDir::Files | QDir::Hidden));
    QVERIFY(QDir(office.xml).isEmpty(QDir::Files | QDir::Hidden));
    Findings findings;
    int withNextDocument = 0;
    findPackaged(workspace.path() + QStringLiteral("/Preparados"), office, findings,
                 withNextDocument);
    const QString recusado = workspace.path() + QStringLiteral("/Recusado");
    findIn(recusado, office, findings.refused, findings);
    findIn(office.pdf, office, findings.waiting, findings);
    QVERIFY2(findings.strangers.isEmpty(), qPrintable(findings.strangers.join(u'\n')));
    QVERIFY2(findings.mixed.isEmpty(), qPrintable(findings.mixed.join(u'\n')));

    QStringList lost;
    QStringList duplicated;
    QStringList packedAfterReplaced;
    int replaced = 0;
    int replacedInRecusado = 0;
    for (const auto &[id, version] : office.versions()) {
        const QStringList places = findings.placesOf(id);
        const qsizetype count = places.size();
        replaced += version.wasReplaced();
        // A version the office replaced under its name was gone before any run could take
        // it; a copy of it left in the run's hands may still come back, never into a package.
        if (version.wasReplaced()) {
            if (findings.packed.count(id) > 0)
                packedAfterReplaced << describe(id);
            continue;
        }
        if (count == 0 && findings.replacedByRefusal(id, recusado))
            ++replacedInRecusado;
        else if (count == 0)
            lost << describe(id) + findings.inRecusado(id);
        else if (count > 1)
            duplicated << describe(id) + QStringLiteral(" in ") + places.join(QStringLiteral(", "));
    }
    qInfo("killed %d times (%d inside packing), %d rewrites, %d versions replaced by the office, "
          "%d packages pair an index with the next document",
          kills, killsInsidePacking, rewrites, replaced, withNextDocument);
    qInfo("versions packed %zu, in Recusado %zu (%d replaced there by a later one), waiting %zu",
          findings.packed.size(), findings.refused.size(), replacedInRecusado,
          findings.waiting.size());
    QVERIFY2(lost.isEmpty(),
             qPrintable(QStringLiteral("lost: ") + lost.join(QStringLiteral(", "))));
    QVERIFY2(duplicated.isEmpty(),
             qPrintable(QStringLiteral("duplicated: ") + duplicated.join(QStringLiteral(", "))));
    QVERIFY2(packedAfterReplaced.isEmpty(), qPrintable(packedAfterReplaced.join(u'\n')));

    // A name's record is reset whenever a version under it is judged, so a refused version's
    // reasons can be read back only for a set none of whose indexes was packed afterwards: its
    // last index left for Recusado, with the refusal or the note that says why.
    test::WorkspaceHistory history(workspace.path());
    for (int set = 1; set <= setCount; ++set) {
        bool anyPacked = false;
        bool anyRefused = false;
        for (int generation = 1; generation <= office.generationsOf(set); ++generation) {
            const VersionId id{set, Kind::Index, generation};
            anyPacked = anyPacked || findings.packed.count(id) > 0;
            anyRefused = anyRefused || findings.refused.count(id) > 0;
        }
        if (anyPacked || !anyRefused)
            continue;
        const QString erro = history.erroOf(Office::indexName(set));
        QVERIFY2(!erro.isEmpty(), qPrintable(Office::indexName(set)));
        if (office.generationsOf(set) == 1 && Office::isRefused(set, 1))
            QVERIFY2(erro.contains(batchmsg::structureFailure()), qPrintable(erro));
    }
}

QTEST_GUILESS_MAIN(RewriteCrashTest)
#include "tst_rewritecrash.moc"
