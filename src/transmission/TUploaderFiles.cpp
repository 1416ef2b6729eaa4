#include "transmission/TUploaderFiles.h"

#include "transmission/FtpsSession.h"
#include "transmission/PackageContents.h"
#include "transmission/UploadBridge.h"
#include "transmission/UploadJournal.h"
#include "transmission/UploadNotice.h"
#include "transmission/UploadPlan.h"
#include "validation/TextFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcUpload, "tramora.upload")

namespace tramora {

namespace {

// Progress is handed to the window at most this often; the last byte is always reported.
constexpr qint64 progressIntervalMs = 100;

} // namespace

TUploaderFiles::TUploaderFiles(QString caption, QString fileNameTXT, QString fileNameZIP,
                               QString remoteFolder, UploadConnection connection,
                               std::shared_ptr<UploadBridge> bridge, bool deliveryRecorded,
                               QObject *parent)
    : QThread(parent)
    , m_caption(std::move(caption))
    , m_fileNameTXT(std::move(fileNameTXT))
    , m_fileNameZIP(std::move(fileNameZIP))
    , m_remoteFolder(std::move(remoteFolder))
    , m_connection(std::move(connection))
    , m_bridge(std::move(bridge))
    , m_deliveryRecorded(deliveryRecorded)
{
    start();
}

TUploaderFiles::~TUploaderFiles()
{
    wait();
}

void TUploaderFiles::run()
{
    m_succeeded = upload();
    if (m_succeeded) {
        FinishedUpload();
    } else {
        qCInfo(lcUpload) << m_caption << "not sent:" << m_failureReason;
        // A failed package is not reported as finished: the queue would delete its files.
        HandleException();
    }
}

bool TUploaderFiles::upload()
{
    const QFileInfo zip(m_fileNameZIP);
    const QFileInfo marker(m_fileNameTXT);
    for (const QFileInfo &file : {zip, marker}) {
        if (!file.isFile()) {
            m_failureReason = QStringLiteral("%1 is missing").arg(file.filePath());
            return false;
        }
    }
    UploadPlan::Facts facts;
    facts.localZip = zip.size();
    facts.localMarker = marker.size();
    facts.markerLandingSeconds = m_connection.markerLandingSeconds;
    facts.deliveryRecorded = m_deliveryRecorded;
    UploadJournal &journal = m_journal;
    journal = UploadJournal::read(m_fileNameZIP, facts.localZip);
    journal.zipSize = facts.localZip;
    // Delivered, but its files outlived the success: the server need not be asked.
    if (journal.stage == UploadJournal::Stage::Delivered) {
        qCInfo(lcUpload) << m_caption << "delivered earlier";
        if (!journal.deliveredAt.isValid())
            journal.deliveredAt = QDateTime::currentDateTimeUtc();
        return true;
    }

    // Counted before the server is asked and kept with the package, so that a run started
    // after a stop or a kill goes on counting.
    ++journal.attempts;
    if (!journal.firstAttemptAt.isValid())
        journal.firstAttemptAt = QDateTime::currentDateTimeUtc();
    journal.write(m_fileNameZIP);

    FtpsSession session(m_connection,
                        [this](qint64 sent, qint64 total) { return FTPWork(sent, total); });
    if (!session.open(m_remoteFolder)) {
        m_failureReason = session.lastError();
        return false;
    }
    // What the server holds, learnt on this connection before anything is written.
    const auto remoteZip = session.remoteSize(zip.fileName());
    const auto remoteMarker = remoteZip ? session.remoteSize(marker.fileName()) : std::nullopt;
    if (!remoteZip || !remoteMarker) {
        m_failureReason = session.lastError();
        return false;
    }
    bytesToTransfer = *remoteZip;
    facts.remoteZip = *remoteZip;
    facts.remoteMarker = *remoteMarker;
    if (journal.stage == UploadJournal::Stage::Marker) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // After the clock went back the wait starts again rather than never ending.
        if (journal.markerStartedAt > now) {
            journal.markerStartedAt = now;
            journal.write(m_fileNameZIP);
        }
        facts.secondsSinceMarker = journal.markerStartedAt.secsTo(now);
    }
    facts.journal = journal;

    const UploadPlan plan = UploadPlan::decide(facts);
    switch (plan.action) {
    case UploadPlan::Action::Delivered:
        qCInfo(lcUpload) << m_caption << "already on the server";
        if (facts.remoteZip >= 0)
            journal.serverZipSize = facts.remoteZip;
        // A marker found landed went when its store began; it is a few bytes.
        return markDelivered(journal,
                             journal.stage == UploadJournal::Stage::Marker
                                 ? journal.markerStartedAt
                                 : QDateTime::currentDateTimeUtc());
    case UploadPlan::Action::Hold:
        m_failureReason = QStringLiteral("held: the marker sent %1 s ago may still land")
                              .arg(facts.secondsSinceMarker);
        return false;
    case UploadPlan::Action::SendZip:
        if (!sendZip(session, journal, plan.zipOffset))
            return false;
        break;
    case UploadPlan::Action::SendMarker:
        journal.serverZipSize = facts.remoteZip;
        break;
    }
    return sendMarker(session, journal);
}

bool TUploaderFiles::sendZip(FtpsSession &session, UploadJournal &journal, qint64 offset)
{
    // Without the record a retry replaces the copy instead of resuming it: no harm done.
    journal.stage = UploadJournal::Stage::Zip;
    journal.write(m_fileNameZIP);
    if (offset > 0)
        qCInfo(lcUpload) << m_caption << "resumes from byte" << offset;
    m_resumedFrom = offset;
    bool sent = transfer(session, m_fileNameZIP, offset);
    m_resumedFrom = 0;
    // A server that will not append gets the whole file instead.
    if (!sent && offset > 0 && session.lastSent() == 0 && session.lastResponse() >= 500
        && !m_bridge->isClosed()) {
        qCInfo(lcUpload) << m_caption << "not resumed, the server refuses to append";
        sent = transfer(session, m_fileNameZIP, 0);
    }
    if (!sent)
        return false;
    const QString zipName = QFileInfo(m_fileNameZIP).fileName();
    const auto stored = session.remoteSize(zipName);
    if (!stored || *stored != journal.zipSize) {
        m_failureReason = stored ? QStringLiteral("server holds %1 of %2 bytes of %3")
                                       .arg(*stored)
                                       .arg(journal.zipSize)
                                       .arg(zipName)
                                 : session.lastError();
        return false;
    }
    journal.serverZipSize = *stored;
    return true;
}

bool TUploaderFiles::sendMarker(FtpsSession &session, UploadJournal &journal)
{
    // The size just checked is what the marker waits for: no pause is needed before it.
    // Recorded before it goes: a marker store that is cut off may still land later.
    journal.stage = UploadJournal::Stage::Marker;
    journal.markerTried = true;
    journal.markerStartedAt = QDateTime::currentDateTimeUtc();
    if (!journal.write(m_fileNameZIP)) {
        m_failureReason = QStringLiteral("cannot record the upload of %1").arg(m_fileNameZIP);
        return false;
    }
    // The server's completion reply is the proof: the central may take the marker away the
    // moment it is stored, so asking for its size afterwards could fail a delivered package.
    m_sendingMarker = true;
    if (!transfer(session, m_fileNameTXT, 0)) {
        // Not all of it left: the server cannot hold the whole marker, nothing can land.
        if (session.lastSent() < QFileInfo(m_fileNameTXT).size()) {
            journal.stage = UploadJournal::Stage::Zip;
            journal.write(m_fileNameZIP);
        }
        return false;
    }
    return markDelivered(journal, QDateTime::currentDateTimeUtc());
}

bool TUploaderFiles::markDelivered(UploadJournal &journal, const QDateTime &at)
{
    journal.stage = UploadJournal::Stage::Delivered;
    journal.deliveredAt = at.isValid() ? at : QDateTime::currentDateTimeUtc();
    journal.write(m_fileNameZIP);
    return true;
}

Delivery TUploaderFiles::deliveryOf() const
{
    Delivery delivery;
    delivery.packageName = QFileInfo(m_fileNameZIP).fileName();
    delivery.markerName = QFileInfo(m_fileNameTXT).fileName();
    try {
        delivery.version = AbreArquivoTexto(m_fileNameTXT).trimmed();
    } catch (const std::exception &failure) {
        qCWarning(lcUpload) << m_caption << "marker unreadable:" << failure.what();
    }
    delivery.serverFolder = m_remoteFolder;
    delivery.serverSize = m_journal.serverZipSize;
    delivery.uploadStarted = m_journal.firstAttemptAt.toLocalTime();
    delivery.uploadEnded = m_journal.deliveredAt.toLocalTime();
    delivery.attempts = std::max(1, m_journal.attempts);
    // Read before the queue deletes the ZIP; a package that cannot be read is recorded all
    // the same, without its files, rather than not at all.
    if (const auto files = filesInPackage(m_fileNameZIP))
        delivery.files = *files;
    else
        qCWarning(lcUpload) << m_caption << "package directory unreadable";
    return delivery;
}

bool TUploaderFiles::transfer(FtpsSession &session, const QString &localPath, qint64 offset)
{
    const QFileInfo file(localPath);
    if (!file.isFile()) {
        m_failureReason = QStringLiteral("%1 is missing").arg(localPath);
        return false;
    }
    FTPWorkBegin(file.size());
    if (!session.store(localPath, file.fileName(), offset)) {
        m_failureReason = m_bridge->isClosed() ? QStringLiteral("abandoned") : session.lastError();
        return false;
    }
    FTPWorkEnd();
    return true;
}

void TUploaderFiles::FTPWorkBegin(qint64 total)
{
    vHoraInicio.start();
    m_sinceReport.start();
    m_lastReported = -1;
    vTaxaTransferencia = 0;
    UploadNotice notice;
    notice.kind = UploadNotice::Begin;
    notice.caption = m_caption;
    notice.message = QStringLiteral("Iniciando Envio do Arquvo");
    notice.bytes = total;
    notice.rate = vTaxaTransferencia;
    notice.remoteSize = bytesToTransfer;
    m_bridge->post(notice);
}

bool TUploaderFiles::FTPWork(qint64 sentNow, qint64 totalNow)
{
    // A marker is never cut short: the server takes an upload closed early for a whole file,
    // and the central would act on an empty marker. It is a few bytes; the program waits.
    if (m_bridge->isClosed() && !m_sendingMarker)
        return false;
    if (sentNow <= 0)
        return true;
    // A resumed transfer shows the whole file, the server's part included, but its rate counts
    // only what moved now.
    const qint64 sent = m_resumedFrom + sentNow;
    const qint64 total = m_resumedFrom + totalNow;
    if (sent == m_lastReported)
        return true;
    const qint64 elapsedMs = vHoraInicio.elapsed();
    const qint64 seconds = elapsedMs / 1000;
    // Within the first second the rate comes from the milliseconds instead of staying 0.
    vTaxaTransferencia
        = seconds > 0 ? sentNow / seconds : (elapsedMs > 0 ? sentNow * 1000 / elapsedMs : 0);
    if (m_lastReported >= 0 && sent < total && m_sinceReport.elapsed() < progressIntervalMs)
        return true;
    m_sinceReport.restart();
    m_lastReported = sent;
    UploadNotice notice;
    notice.kind = UploadNotice::Progress;
    notice.caption = m_caption;
    notice.message = QStringLiteral(" do Arquivo sendo enviado");
    notice.bytes = sent;
    notice.rate = vTaxaTransferencia;
    m_bridge->post(notice);
    return true;
}

void TUploaderFiles::FTPWorkEnd()
{
    UploadNotice notice;
    notice.kind = UploadNotice::End;
    notice.caption = m_caption;
    notice.message = QStringLiteral("Finalizando o Envio");
    m_bridge->post(notice);
}

void TUploaderFiles::FinishedUpload()
{
    UploadNotice notice;
    notice.kind = UploadNotice::Finished;
    notice.caption = m_caption;
    notice.message = QStringLiteral("Arquivo Enviado com Sucesso");
    notice.fileNameZIP = m_fileNameZIP;
    notice.fileNameTXT = m_fileNameTXT;
    notice.delivery = deliveryOf();
    m_bridge->postAndWait(notice);
}

void TUploaderFiles::HandleException()
{
    UploadNotice notice;
    notice.kind = UploadNotice::Failed;
    notice.caption = m_caption;
    notice.message = QStringLiteral("Falha na Conexao ");
    m_bridge->postAndWait(notice);
}

} // namespace tramora
