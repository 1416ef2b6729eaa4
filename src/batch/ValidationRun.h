#pragma once

#include "batch/BackgroundTask.h"
#include "batch/DropFolderWatch.h"
#include "batch/FileSettling.h"
#include "batch/FileTaking.h"
#include "batch/PackageNaming.h"
#include "batch/PackingJob.h"
#include "batch/RefusedSetQueue.h"
#include "batch/SetJudgment.h"
#include "pdf/PdfDocumentRules.h"
#include "store/HistoryTransaction.h"
#include "store/Parametros.h"
#include "validation/IndexValidator.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <map>

namespace tramora {

class Clock;
class DataModule;
class MessageBoxes;
struct ProcessValues;

// The batch validation run: on every tick of its timer each index file dropped into the
// index folder is judged with its document and side files, and the set either becomes a
// package with its marker in Preparados or goes to Recusado with its reasons in the history.
// Only files the office software has finished writing are taken. It runs on the
// user-interface thread; events flow between files and while the index is read and the long
// file work of one set is done on a worker thread.
class ValidationRun final : public QObject
{
    Q_OBJECT

public:
    ValidationRun(DataModule &store, ProcessValues &values, const Clock &clock,
                  MessageBoxes &messages, QObject *parent = nullptr);

    // Interval 2000 ms, switched off until processing starts.
    QTimer &TimerValidaArquivos() { return m_timer; }

    void TimerValidaArquivosTimer();
    // Finishes or undoes whatever an interrupted pass left in Temp; done at start-up and on
    // every tick. Does nothing while a pass runs: the set it is packing is its own.
    void recoverTemp();
    // Ends a running pass once the file under way is done; the buttons and a termination
    // request take effect through here, never in the middle of a set.
    void stopAfterCurrentFile();
    bool isPassRunning() const { return m_passRunning; }

    const ValidationState &state() { return m_judgment.state(); }
    // The last set's package plan (the working names in Temp); empty before packing.
    const PackagePlan &lastPlan() const { return m_plan; }
    // Pauses of the TipoEnvio "A" case; the tests shorten it.
    void setDocumentDropPause(int milliseconds) { m_dropPauseMs = milliseconds; }
    // How long a file must stay unchanged before it is taken, and how long an index waits
    // for the document it needs or announces; the tests shorten them.
    void setSettlingTime(int milliseconds) { m_settling.setSettlingTime(milliseconds); }
    void setDocumentWait(int milliseconds) { m_documentWaitMs = milliseconds; }
    // The first pause after a failure that ended a pass in automatic mode; each further
    // failure doubles it, up to a minute. The tests shorten it.
    void setFirstFailurePause(int milliseconds) { m_firstFailurePauseMs = milliseconds; }
    // How long a look at the drop folders may take before a folder counts as unreachable.
    void setDropFolderTimeout(int milliseconds) { m_watch.setTimeout(milliseconds); }

    // What keeps the run from working now (a drop folder away, a folder that refuses files),
    // empty when nothing does.
    QString notice() const;
    // Whether an index or document folder is away, or did not answer, at the last look.
    bool dropFolderAway() const;

signals:
    // The index, document and prepared file lists may have changed.
    void fileListsChanged();
    // A set has been judged; its files move after this (an accepted set's at once, a refused
    // set's once its reasons are committed).
    void setJudged(const QString &Arquivo, bool accepted);
    // A pass has ended, and the sets it refused have left the index folder.
    void passFinished();
    // The office should see this in the status bar; empty when the trouble is over.
    void noticeChanged(const QString &text);

private:
    enum class Readiness { Ready, Waiting };

    void runPass(const QStringList &names);
    // Judges one file set of the index folder and packs it, or queues it for Recusado.
    void ValidaArquivos(const QString &Arquivo);
    RefusedSetQueue::Set refusedSet(const QString &Arquivo);
    // Commits the history, then moves each queued set to Recusado.
    void moveRefusedSets();
    bool commitIsDue() const;
    enum class RefusalMove { Moved, RecusadoClosed, WrittenAgain };
    // Moves one set; with RecusadoClosed or WrittenAgain the set stays whole where it was.
    RefusalMove SelecionaArquivosRecusados(const RefusedSetQueue::Set &set);
    bool dropFoldersReadable(const std::optional<DropFolderLook> &look);
    void reportOddFiles(const QStringList &irregular, const QStringList &undecodable);
    Readiness readiness(const QString &Arquivo);
    bool awaitsDocument(const QString &Arquivo, bool accepted);
    void recoverTempNow();
    // Keeps the office's names of a package complete in Temp, before it moves on.
    void keepOriginalNames(const PackingJournal &journal);
    void forgetNamesOfGonePackages();
    void reportFailure(const QString &text);
    void pack(const QString &Arquivo);
    void dropDocument();
    QString uniqueStamp();
    // Whether the journal of deliveries holds a package named "<base>...".
    bool deliveredUnder(const QString &base);
    WorkspaceFolders folders() const;
    void fileNotes(const std::vector<RecoveryNote> &notes);
    // Files the message once under the given key and shows it; clear() ends it.
    void raiseNotice(const QString &key, const QString &file, const QString &message);
    void clearNotice(const QString &key);
    // While the workspace disk is full, no pass runs: each would fail the same way.
    bool waitsForRoom();
    bool pausedAfterFailure() const;
    void fileUnfiledNotices();
    // Records what a settled file of the set was, so that no other version is taken for it.
    bool settleMember(const MemberLook &member);

    DataModule &m_store;
    ProcessValues &m_values;
    const Clock &m_clock;
    MessageBoxes &m_messages;
    QTimer m_timer;
    BackgroundLane m_lane;
    // The parameters as they were when the set under judgment was taken up: it is judged on
    // the worker thread while the settings may be edited.
    Parametros m_parametrosOfSet;
    IndexValidator m_validator;
    PdfDocumentRules m_documents;
    SetJudgment m_judgment;
    PackagePlan m_plan;
    QDateTime m_lastStamp;
    int m_dropPauseMs = 500;
    QString m_documentToDrop;
    HistoryTransaction m_history;
    RefusedSetQueue m_refused;
    FileSettling m_settling;
    // Whether the set about to be judged had its document when it was found ready.
    bool m_documentPresent = false;
    // The set's files as they were found settled: the versions judged, and the only ones taken.
    JudgedStamps m_judged;
    DropFolderWatch m_watch;
    // The pass's look at each listed set's files, taken away from the window's thread.
    std::map<QString, SetLook> m_setLooks;
    // Free bytes the workspace disk needs before packing is tried again; 0 when it has room.
    qint64 m_roomNeeded = 0;
    bool m_asidesReturned = false;
    int m_documentWaitMs = 30000;
    // Since when each index has waited for its document.
    std::map<QString, QElapsedTimer> m_documentWaits;
    // The run's own guard. vValidandoArquivo is the process-wide flag that starting the send
    // process clears; this one nothing but the end of the pass clears.
    bool m_passRunning = false;
    bool m_stopRequested = false;
    QString m_currentFile;
    // The failure last shown in a box; the same one is not shown again until a pass ends well.
    QString m_failureShown;
    static constexpr int longestFailurePauseMs = 60000;
    int m_firstFailurePauseMs = 2000;
    int m_failurePauseMs = 0;
    QElapsedTimer m_sinceFailure;
    QMap<QString, QString> m_notices;
    // Notices the history could not take when they were raised.
    std::vector<RecoveryNote> m_unfiledNotices;
    QSet<QString> m_reportedOddFiles;
};

} // namespace tramora
