#include "batch/ValidationRun.h"

#include "batch/BackgroundTask.h"
#include "batch/BatchMessages.h"
#include "batch/DropFolder.h"
#include "batch/FileOperations.h"
#include "common/BusyFlag.h"
#include "common/Clock.h"
#include "common/EventPause.h"
#include "common/FolderFiles.h"
#include "common/MessageBoxes.h"
#include "platform/FileStamp.h"
#include "store/DataLayerError.h"
#include "store/DataModule.h"
#include "validation/XmlDocument.h"
#include "workspace/ProcessValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QStorageInfo>

#include <algorithm>
#include <exception>
#include <memory>

Q_LOGGING_CATEGORY(lcValidationRun, "tramora.validationrun")

namespace tramora {

namespace {

const QString olu = QStringLiteral("OLU");

QString existing(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

} // namespace

ValidationRun::ValidationRun(DataModule &store, ProcessValues &values, const Clock &clock,
                             MessageBoxes &messages, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_values(values)
    , m_clock(clock)
    , m_messages(messages)
    , m_parametrosOfSet(store.parametros())
    , m_validator(store.history(), clock, values, m_parametrosOfSet)
    , m_documents(store.history())
    , m_judgment(m_validator, m_documents, store.history())
    , m_history(store.connection())
{
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, &ValidationRun::TimerValidaArquivosTimer);
}

void ValidationRun::TimerValidaArquivosTimer()
{
    const bool automatic = m_store.parametros().Processo;
    if (m_passRunning) {
        if (!automatic)
            m_timer.stop();
        return;
    }
    // A package that waited for Preparados goes on without a restart.
    recoverTemp();
    if (waitsForRoom() || pausedAfterFailure())
        return;

    // Held from here, through the looks at the drop folders, during which events flow, until
    // any failure box is closed: no tick fired meanwhile starts a look or a pass of its own.
    const BusyFlag pass(m_passRunning);
    m_stopRequested = false;
    const Parametros &parametros = m_store.parametros();
    const std::optional<DropFolderLook> look = m_watch.look(
        parametros.CaminhoXml.value_or(QString()), parametros.CaminhoPdf.value_or(QString()));
    const bool readable = dropFoldersReadable(look);
    const bool empty = readable && look->indexFolderEmpty;
    if (empty)
        m_documentWaits.clear(); // every index that waited has left
    if (!readable || empty || m_values.vValidandoArquivo) {
        if (!automatic)
            m_timer.stop();
        return;
    }
    const DropFolderListing &listing = look->listing;
    reportOddFiles(listing.irregular, listing.undecodable);
    // An index that left while it waited for its document waits afresh if it comes back.
    if (listing.readable) {
        const QSet<QString> listed(listing.files.begin(), listing.files.end());
        std::erase_if(m_documentWaits,
                      [&](const auto &wait) { return !listed.contains(wait.first); });
    }
    // A stop asked for while the folders were looked at ends the tick here.
    if (listing.files.isEmpty() || m_stopRequested)
        return;

    try {
        const BusyFlag busy(m_values.vValidandoArquivo);
        runPass(listing.files);
        fileUnfiledNotices();
        m_failureShown.clear();
        m_failurePauseMs = 0;
        clearNotice(QStringLiteral("falha"));
    } catch (const std::exception &failure) {
        // The pass ends at the file that failed; the next tick starts again. The sets already
        // refused go first, if the history lets them.
        try {
            moveRefusedSets();
        } catch (const std::exception &) {
            // They stay whole in their folders and are judged again.
            m_history.rollback();
        }
        reportFailure(QString::fromLocal8Bit(failure.what()));
    }
    m_currentFile.clear();
    emit passFinished();
}

void ValidationRun::stopAfterCurrentFile()
{
    if (m_passRunning)
        m_stopRequested = true;
}

void ValidationRun::reportFailure(const QString &text)
{
    if (m_store.parametros().Processo) {
        // Unattended: nobody is there to click. The office reads it on the window and in the
        // history, and the run tries again by itself, less often while the failure lasts.
        m_failurePauseMs = m_failurePauseMs > 0 ? qMin(m_failurePauseMs * 2, longestFailurePauseMs)
                                                : m_firstFailurePauseMs;
        m_sinceFailure.start();
        const QString file = m_currentFile.isEmpty()
            ? m_store.parametros().CaminhoXml.value_or(m_values.vCaminhoTemp)
            : m_currentFile;
        raiseNotice(QStringLiteral("falha"), file, text);
        return;
    }
    try {
        if (!m_currentFile.isEmpty())
            m_store.history().InserirLog(olu, text, m_currentFile);
    } catch (const std::exception &) {
        // The history may be what failed; the box below still tells the office.
    }
    if (text == m_failureShown)
        return;
    m_failureShown = text;
    m_messages.error(text);
}

// A drop folder that cannot be read is an outage, not an empty folder: judged then, a deed
// would be refused and a signature card sent without the document that is only away.
bool ValidationRun::dropFoldersReadable(const std::optional<DropFolderLook> &look)
{
    const Parametros &parametros = m_store.parametros();
    const QString xml = parametros.CaminhoXml.value_or(QString());
    const QString pdf = parametros.CaminhoPdf.value_or(QString());
    // A folder that did not answer in time is as unreachable as one that is away.
    const bool xmlAnswered
        = look ? look->indexFolderReadable : m_watch.hungFolder() != DropFolderWatch::Folder::Index;
    const bool pdfAnswered = look ? look->documentFolderReadable
                                  : m_watch.hungFolder() != DropFolderWatch::Folder::Document;
    bool readable = true;
    const auto check
        = [&](const QString &key, const QString &path, bool answered, const QString &message) {
              if (path.isEmpty() || answered) {
                  clearNotice(key);
                  return;
              }
              raiseNotice(key, path, message.arg(QDir::toNativeSeparators(path)));
              readable = false;
          };
    check(QStringLiteral("xml"), xml, xmlAnswered, batchmsg::indexFolderAway());
    check(QStringLiteral("pdf"), pdf, pdfAnswered, batchmsg::documentFolderAway());
    return readable;
}

void ValidationRun::reportOddFiles(const QStringList &irregular, const QStringList &undecodable)
{
    const auto once = [&](const QString &name, const QString &message) {
        if (m_reportedOddFiles.contains(name))
            return;
        m_reportedOddFiles.insert(name);
        try {
            m_store.history().InserirLog(olu, message, name);
        } catch (const std::exception &) {
            m_reportedOddFiles.remove(name); // told on a later tick
        }
    };
    for (const QString &name : irregular)
        once(name, batchmsg::notARegularFile(name));
    for (const QString &name : undecodable)
        once(name, batchmsg::undecodableName(name));
}

void ValidationRun::runPass(const QStringList &names)
{
    m_validator.folderListings().forget();
    const Parametros &parametros = m_store.parametros();
    std::optional<std::map<QString, SetLook>> looks
        = m_watch.lookAtSets(names, parametros.CaminhoXml.value_or(QString()),
                             parametros.CaminhoPdf.value_or(QString()));
    if (!looks) {
        dropFoldersReadable(std::nullopt);
        return;
    }
    m_setLooks = std::move(*looks);
    for (const QString &name : names) {
        if (m_stopRequested)
            break;
        if (readiness(name) == Readiness::Waiting)
            continue;
        m_currentFile = name;
        ValidaArquivos(name);
        if (commitIsDue())
            moveRefusedSets();
        QCoreApplication::processEvents();
        emit fileListsChanged();
    }
    moveRefusedSets();
    m_settling.forgetUnseen();
    QCoreApplication::processEvents();
}

// The index, a document beside it and its side files are taken only once the office software
// has finished writing them; until then the set waits in its folders, listed but not judged.
ValidationRun::Readiness ValidationRun::readiness(const QString &Arquivo)
{
    m_judged.clear();
    const auto found = m_setLooks.find(Arquivo);
    if (found == m_setLooks.end() || !settleMember(found->second.index))
        return Readiness::Waiting;
    m_documentPresent = false;
    for (const MemberLook &document : found->second.documents) {
        if (!settleMember(document))
            return Readiness::Waiting;
        m_documentPresent = true;
    }
    for (const MemberLook &side : found->second.sides) {
        if (!settleMember(side))
            return Readiness::Waiting;
    }
    return Readiness::Ready;
}

bool ValidationRun::settleMember(const MemberLook &member)
{
    const std::optional<FileStamp> stamp = m_settling.settledStamp(member);
    if (stamp)
        m_judged.record(member.path, *stamp);
    return stamp.has_value();
}

// A document that the act needs, or that its index announces, may arrive a little after the
// index: the set waits for it a while before it is judged without one.
bool ValidationRun::awaitsDocument(const QString &Arquivo, bool accepted)
{
    const ValidationState &s = m_judgment.state();
    // From the pass's look, not the disk: no event may run while the set's history is open,
    // or another write would join it. A document that came after the look is taken on the
    // next pass all the same.
    const bool missing = s.vArquivoPDF.isEmpty() || !m_judged.of(s.vArquivoPDF);
    const bool announced = s.vDocumentoAnexo
        && ValidationContext::textOf(s.vDocumentoAnexo).trimmed().toUpper() == QLatin1String("S");
    // Refused for its attachments, not by the engine: the document is what it lacks.
    const bool needed
        = !accepted && s.vMensagemErro != batchmsg::structureFailure() && !s.vLiberaEnvioPDF;
    if (!missing || !(announced || needed)) {
        m_documentWaits.erase(Arquivo);
        return false;
    }
    auto [wait, first] = m_documentWaits.try_emplace(Arquivo);
    if (first)
        wait->second.start();
    if (wait->second.elapsed() < m_documentWaitMs)
        return true;
    m_documentWaits.erase(wait);
    return false;
}

void ValidationRun::ValidaArquivos(const QString &Arquivo)
{
    m_plan = PackagePlan();
    m_documentToDrop.clear();
    m_documents.vLimiteMaximoPaginaPDF = m_values.vLimiteMaximoPaginaPDF;
    m_parametrosOfSet = m_store.parametros();
    const QString indexPath
        = m_store.parametros().CaminhoXml.value_or(QString()) + QLatin1Char('/') + Arquivo;

    // Read off this thread, so that a hostile index never freezes the window, and before the
    // history is opened for writing, so that nothing the office does meanwhile joins it.
    std::unique_ptr<XmlDocument> index;
    std::exception_ptr unreadable;
    m_lane.run([&] {
        try {
            index = XmlDocument::load(indexPath);
        } catch (...) {
            unreadable = std::current_exception();
        }
    });
    m_validator.setDocumentLoader([&](const QString &) {
        if (unreadable)
            std::rethrow_exception(unreadable);
        return std::move(index);
    });
    // The loader refers to this call's locals; it must not outlive them, failures included.
    const auto forgetLoader = qScopeGuard([this] { m_validator.setDocumentLoader({}); });

    // Judged on the worker thread too: a share that stops answering while the set's files
    // are read holds the pass, never the window. What the judgment files waits, and is filed
    // below once the set's history is open; no event runs while it is.
    bool accepted = false;
    std::exception_ptr failed;
    m_lane.run([&] {
        try {
            accepted = m_judgment.judge(indexPath, Arquivo,
                                        [this](const QString &path) { m_documentToDrop = path; });
        } catch (...) {
            failed = std::current_exception();
        }
    });

    // The set's whole history is committed before any of its files move: after a crash the
    // history and the folders agree. Only a set without its document may wait for it, and
    // leave no trace until then.
    const bool mayWait = !m_documentPresent;
    m_history.beginSet(mayWait ? HistoryTransaction::SetEnd::MayBeDropped
                               : HistoryTransaction::SetEnd::Kept);
    m_store.history().resetRecord(Arquivo);
    m_store.history().fileWaitingMessages();
    if (failed)
        std::rethrow_exception(failed);
    if (awaitsDocument(Arquivo, accepted)) {
        // A set whose document left while it was judged cannot be given up: what it wrote
        // stays until it is judged again, and its files stay where they are.
        if (!m_history.dropSet())
            m_history.keepSet();
        return;
    }
    const bool wrote = m_history.keepSet();
    emit setJudged(Arquivo, accepted);

    if (!accepted) {
        m_refused.add(refusedSet(Arquivo));
        return;
    }
    // An accepted set's own messages (a side file withheld) must be durable before its files
    // move; the sets waiting for Recusado go with the same commit.
    if (wrote)
        moveRefusedSets();
    dropDocument();
    pack(Arquivo);
}

RefusedSetQueue::Set ValidationRun::refusedSet(const QString &Arquivo)
{
    const ValidationState &s = m_judgment.state();
    RefusedSetQueue::Set set{Arquivo, {s.vArquivoXML}, {}};
    m_lane.run([&] {
        for (const QString &side :
             {s.vArquivoPDF, s.vArquivoSinter, s.vArquivoCori, s.vArquivoMlri, s.vArquivoCPI}) {
            if (!existing(side).isEmpty())
                set.members.append(side);
        }
    });
    for (const QString &member : std::as_const(set.members))
        set.stamps.push_back(m_judged.of(member));
    return set;
}

// The transaction is committed when enough sets wait for it, and soon in any case: the
// refused sets leave the office's folder without a noticeable delay.
bool ValidationRun::commitIsDue() const
{
    constexpr qint64 longestOpenMs = 250;
    return m_refused.isFull() || m_history.openMilliseconds() >= longestOpenMs;
}

void ValidationRun::moveRefusedSets()
{
    // Taken first: should the commit fail, the sets stay whole in their folders and the next
    // pass judges them again.
    const std::vector<RefusedSetQueue::Set> sets = m_refused.takeAll();
    m_history.commit();
    for (const RefusedSetQueue::Set &set : sets) {
        switch (SelecionaArquivosRecusados(set)) {
        case RefusalMove::Moved:
            clearNotice(QStringLiteral("recusado"));
            break;
        case RefusalMove::RecusadoClosed:
            raiseNotice(QStringLiteral("recusado"), m_values.vCaminhoRecusado,
                        batchmsg::refusedFolderClosed(
                            set.Arquivo, QDir::toNativeSeparators(m_values.vCaminhoRecusado)));
            break;
        case RefusalMove::WrittenAgain:
            break;
        }
    }
}

void ValidationRun::dropDocument()
{
    if (m_documentToDrop.isEmpty())
        return;
    m_lane.run([document = m_documentToDrop] { QFile::remove(document); });
    m_documentToDrop.clear();
    waitWithEventsFlowing(m_dropPauseMs);
}

ValidationRun::RefusalMove
ValidationRun::SelecionaArquivosRecusados(const RefusedSetQueue::Set &set)
{
    const QString recusado = m_values.vCaminhoRecusado;
    const QStringList &members = set.members;
    RefusalMove result = RefusalMove::Moved;
    std::vector<RecoveryNote> notes;
    // On the worker thread, the looks included: a share that stops answering holds the pass,
    // never the window.
    m_lane.run([&] {
        // A member written again after it was judged (the office sent the act anew) keeps the
        // set where it is, to be judged again: its reasons are those of the older version.
        for (qsizetype i = 0; i < members.size(); ++i) {
            const std::optional<FileStamp> now = fileStampOf(members[i]);
            const std::optional<FileStamp> &judged = set.stamps[std::size_t(i)];
            if (!now || !judged || !sameVersion(*now, *judged)) {
                result = RefusalMove::WrittenAgain;
                return;
            }
        }
        // Each member waits in Recusado under a name of its own until the whole set is there:
        // a refusal undone halfway must not have replaced a file Recusado already held.
        QStringList moved;
        for (qsizetype i = 0; i < members.size() && result == RefusalMove::Moved; ++i) {
            const QString &member = members[i];
            const QString staged = stagedRefusalPath(recusado, member);
            switch (takeJudgedFile(member, set.stamps[std::size_t(i)], staged, recusado, notes)) {
            case Taken::Moved:
                moved << member;
                break;
            case Taken::Changed:
                result = RefusalMove::WrittenAgain;
                break;
            case Taken::Failed:
                result = RefusalMove::RecusadoClosed;
                break;
            }
        }
        if (result == RefusalMove::Moved) {
            for (const QString &member : std::as_const(moved))
                completeRefusal(stagedRefusalPath(recusado, member));
            return;
        }
        // The set stays together where the office put it, to be refused again once Recusado
        // takes files, or judged again when it was written anew.
        for (const QString &member : std::as_const(moved))
            returnFile(stagedRefusalPath(recusado, member), member, recusado, notes);
    });
    fileNotes(notes);
    return result;
}

void ValidationRun::pack(const QString &Arquivo)
{
    const ValidationState &s = m_judgment.state();
    FileSetMembers present;
    present.index = s.vArquivoXML;
    m_lane.run([&] {
        present.document = existing(s.vArquivoPDF);
        present.sinter = existing(s.vArquivoSinter);
        present.cori = existing(s.vArquivoCori);
        present.cpi = existing(s.vArquivoCPI);
        present.mlri = existing(s.vArquivoMlri);
    });

    const Parametros &parametros = m_store.parametros();
    m_plan = planPackage(m_values.vCaminhoTemp, parametros.Cns.value_or(QString()), uniqueStamp(),
                         s.vVersaoXml, parametros.Homolog == QStringLiteral("S"), present);

    PackingOutcome outcome;
    const WorkspaceFolders where = folders();
    const QString versao = s.vVersaoXml;
    m_lane.run([&] {
        try {
            outcome = packIntoTemp(m_plan, present, m_judged, versao, Arquivo, where);
        } catch (const std::exception &) {
            outcome.complete = false;
        }
    });
    if (outcome.complete) {
        // Kept before the package leaves Temp: killed before this, the recovery of Temp keeps
        // them from the package's journal.
        keepOriginalNames(outcome.journal);
        m_lane.run([&] {
            try {
                outcome.packed = finishPackage(outcome.journal, outcome.journalPath, where);
            } catch (const std::exception &) {
                outcome.packed = false;
            }
        });
    }
    fileNotes(outcome.notes);
    if (outcome.packed) {
        clearNotice(QStringLiteral("preparados"));
    } else if (outcome.writtenAgain) {
        // Its files are back where the office put them; the next pass judges the new version.
    } else if (outcome.roomNeeded > 0) {
        // Said once, and nothing more is tried until the disk has room again.
        m_roomNeeded = outcome.roomNeeded;
        raiseNotice(QStringLiteral("disco"), m_values.vCaminhoTemp,
                    batchmsg::workspaceDiskFull(QDir::toNativeSeparators(m_values.vCaminhoTemp)));
        m_stopRequested = true;
    } else if (outcome.complete) {
        // Nothing failed but Preparados: the package waits whole in Temp and goes on by itself.
        raiseNotice(
            QStringLiteral("preparados"), m_values.vCaminhoPreparados,
            batchmsg::preparedFolderClosed(QDir::toNativeSeparators(m_values.vCaminhoPreparados)));
    } else {
        m_judgment.state().vMensagemErro = batchmsg::packingFailed();
        m_store.history().InserirLog(olu, batchmsg::packingFailed(), Arquivo);
    }
}

// Two sets packed within one millisecond, or a clock set back, must not share a name. A few
// exact names are looked up, never a listing: the check costs the same with any backlog.
QString ValidationRun::uniqueStamp()
{
    QDateTime moment = m_clock.now();
    if (m_lastStamp.isValid() && moment <= m_lastStamp)
        moment = m_lastStamp.addMSecs(1);
    const QString cns = m_store.parametros().Cns.value_or(QString());
    const auto taken = [this](const QString &base) {
        const QString temp = m_values.vCaminhoTemp + QLatin1Char('/') + base;
        for (const QString &claimed :
             {temp + PackingJournal::suffix(), temp + QStringLiteral(".zip"),
              temp + QStringLiteral("-Homolog.zip")}) {
            if (QFileInfo::exists(claimed))
                return true;
        }
        for (const QString &folder : {m_values.vCaminhoPreparados, m_values.vCaminhoTransmissao}) {
            const QString package = folder + QLatin1Char('/') + base;
            if (QFileInfo::exists(package + QStringLiteral(".zip"))
                || QFileInfo::exists(package + QStringLiteral("-Homolog.zip")))
                return true;
        }
        // Long gone from the office's folders, a delivered package still holds its name: the
        // central would take a second package of that name for the first one.
        return deliveredUnder(base);
    };
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (!taken(cns + QLatin1Char('_') + packageStamp(moment)))
            break;
        moment = moment.addMSecs(1);
    }
    m_lastStamp = moment;
    return packageStamp(moment);
}

bool ValidationRun::deliveredUnder(const QString &base)
{
    try {
        return m_store.deliveries().containsStem(base);
    } catch (const DataLayerError &failure) {
        // The folders' answer stands; the store's failure shows where the run writes to it.
        qCWarning(lcValidationRun) << base << "not looked up in the deliveries:" << failure.text();
        return false;
    }
}

WorkspaceFolders ValidationRun::folders() const
{
    return {m_values.vCaminhoTemp, m_values.vCaminhoPreparados, m_values.vCaminhoRecusado};
}

bool ValidationRun::pausedAfterFailure() const
{
    return m_failurePauseMs > 0 && m_sinceFailure.isValid()
        && m_sinceFailure.elapsed() < m_failurePauseMs;
}

bool ValidationRun::waitsForRoom()
{
    if (m_roomNeeded <= 0)
        return false;
    const QStorageInfo storage(m_values.vCaminhoTemp);
    if (storage.isValid() && storage.bytesAvailable() < m_roomNeeded)
        return true;
    m_roomNeeded = 0;
    clearNotice(QStringLiteral("disco"));
    return false;
}

void ValidationRun::recoverTemp()
{
    if (m_passRunning)
        return;
    if (!isFolderEmpty(m_values.vCaminhoTemp)) {
        const BusyFlag pass(m_passRunning);
        recoverTempNow();
        if (isFolderEmpty(m_values.vCaminhoTemp))
            clearNotice(QStringLiteral("preparados"));
    }
    if (!m_asidesReturned) {
        // Files a killed take left beside their names in the drop folders go back; those of a
        // packing went back with its journal just now, so what is left was being refused.
        // Copies a killed move left half made in those folders and in Recusado go.
        m_asidesReturned = true;
        const BusyFlag pass(m_passRunning);
        // Refused, moved aside or deleted by hand while the program was away: a package that
        // is in none of the folders it passes will not be delivered from them.
        forgetNamesOfGonePackages();
        std::vector<RecoveryNote> notes;
        const Parametros &parametros = m_store.parametros();
        const QStringList dropFolders{parametros.CaminhoXml.value_or(QString()),
                                      parametros.CaminhoPdf.value_or(QString())};
        const QString recusado = m_values.vCaminhoRecusado;
        m_lane.run([&] {
            // First what a refusal had moved whole into Recusado: its sets were refused, and
            // their copies there let the drop folders' files set aside go.
            completeStagedRefusals(recusado);
            for (const QString &folder : dropFolders) {
                removePartialCopies(folder);
                std::vector<RecoveryNote> returned = returnAsideFiles(folder, recusado);
                notes.insert(notes.end(), returned.begin(), returned.end());
            }
            removePartialCopies(recusado);
        });
        fileNotes(notes);
    }
}

void ValidationRun::keepOriginalNames(const PackingJournal &journal)
{
    try {
        m_store.originalNames().keep(packageNameOf(journal), memberNamesOf(journal));
    } catch (const DataLayerError &failure) {
        // The package goes all the same; its delivery then knows only the package's names.
        qCWarning(lcValidationRun) << journal.zip << "office's names not kept:" << failure.text();
    }
}

void ValidationRun::forgetNamesOfGonePackages()
{
    try {
        OriginalNames &names = m_store.originalNames();
        const QList<QString> kept = names.packages();
        if (kept.isEmpty())
            return;
        const QStringList folders{m_values.vCaminhoTemp, m_values.vCaminhoPreparados,
                                  m_values.vCaminhoTransmissao};
        QList<QString> gone;
        m_lane.run([&] {
            for (const QString &package : kept) {
                // In the order packages travel, so that one moving on meanwhile is still seen.
                const bool waiting
                    = std::any_of(folders.begin(), folders.end(), [&](const QString &folder) {
                          return !folder.isEmpty()
                              && QFileInfo::exists(folder + QLatin1Char('/') + package);
                      });
                if (!waiting)
                    gone.push_back(package);
            }
        });
        for (const QString &package : gone)
            names.forget(package);
    } catch (const DataLayerError &failure) {
        qCWarning(lcValidationRun) << "names of gone packages not forgotten:" << failure.text();
    }
}

void ValidationRun::recoverTempNow()
{
    std::vector<RecoveryNote> notes;
    const WorkspaceFolders where = folders();
    std::vector<PackingJournal> packed;
    m_lane.run([&] {
        try {
            packed = packedJournals(where.temp);
        } catch (const std::exception &) {
            packed.clear();
        }
    });
    // A package complete in Temp may have been cut off before its names were kept.
    for (const PackingJournal &journal : packed)
        keepOriginalNames(journal);
    m_lane.run([&] {
        try {
            notes = recoverTempFolder(where);
        } catch (const std::exception &) {
            notes.clear();
        }
    });
    fileNotes(notes);
}

QString ValidationRun::notice() const
{
    return m_notices.isEmpty() ? QString() : m_notices.last();
}

bool ValidationRun::dropFolderAway() const
{
    return m_notices.contains(QStringLiteral("xml")) || m_notices.contains(QStringLiteral("pdf"));
}

void ValidationRun::raiseNotice(const QString &key, const QString &file, const QString &message)
{
    if (m_notices.value(key) == message)
        return;
    m_notices.insert(key, message);
    try {
        m_store.history().InserirLog(olu, message, file);
    } catch (const std::exception &) {
        // Shown all the same; the history may be what cannot be written. It gets the notice
        // once it takes writes again.
        m_unfiledNotices.push_back({file, message});
    }
    emit noticeChanged(notice());
}

void ValidationRun::fileUnfiledNotices()
{
    while (!m_unfiledNotices.empty()) {
        const RecoveryNote &note = m_unfiledNotices.front();
        m_store.history().InserirLog(olu, note.message, note.file);
        m_unfiledNotices.erase(m_unfiledNotices.begin());
    }
}

void ValidationRun::clearNotice(const QString &key)
{
    if (m_notices.remove(key) > 0)
        emit noticeChanged(notice());
}

void ValidationRun::fileNotes(const std::vector<RecoveryNote> &notes)
{
    for (const RecoveryNote &note : notes)
        m_store.history().InserirLog(olu, note.message, note.file);
}

} // namespace tramora
