#include "transmission/SendQueue.h"

#include "batch/FileOperations.h"
#include "common/BusyFlag.h"
#include "common/FormatByteSize.h"
#include "common/MessageBoxes.h"
#include "common/TrustStore.h"
#include "store/DataLayerError.h"
#include "store/DataModule.h"
#include "transmission/InternetConnection.h"
#include "transmission/PackageNames.h"
#include "transmission/SendPause.h"
#include "transmission/TUploaderFiles.h"
#include "transmission/UploadBridge.h"
#include "transmission/UploadJournal.h"
#include "validation/TextFiles.h"
#include "workspace/ProcessValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLoggingCategory>
#include <QSet>

#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcSendQueue, "tramora.sendqueue")

namespace tramora {

namespace {

QString inFolder(const QString &folder, const QString &fileName)
{
    return folder + QDir::separator() + fileName;
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

SendQueue::SendQueue(ProcessValues &values, DataModule &data, MessageBoxes &messages,
                     InternetConnection &connection, QTimer &validationTimer,
                     UploadConnection central, QObject *parent)
    : QObject(parent)
    , m_values(values)
    , m_data(data)
    , m_messages(messages)
    , m_connection(connection)
    , m_validationTimer(validationTimer)
    , m_central(std::move(central))
    , m_bridge(std::make_shared<UploadBridge>(
          this, [this](const UploadNotice &notice) { applyNotice(notice); }))
    , m_caption(QStringLiteral("Iniciar Processo de Envio"))
{
    m_timer.setInterval(3000);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &SendQueue::TimerEnviaArquivosTimer);
    // A package the batch run prepares takes a free slot at once, even in the middle of the
    // run's pass, which lets events run between its files.
    connect(&m_preparedWatch, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (m_running)
            fillFreeSlots();
    });
}

SendQueue::~SendQueue()
{
    m_timer.stop();
    m_bridge->close();
    for (auto &[caption, worker] : m_workers) {
        worker->wait();
        delete worker;
    }
    m_workers.clear();
}

QString SendQueue::extraCaFile() const
{
    return inFolder(inFolder(m_values.vCaminhoDoExecutavel, DataModule::dataFolderName()),
                    extraCaFileName());
}

void SendQueue::setCaption(const QString &caption)
{
    m_caption = caption;
    emit actionCaptionChanged(m_caption);
}

void SendQueue::actIniciarEnvioExecute()
{
    if (!m_running) {
        m_running = true;
        watchPrepared();
        m_values.vValidandoArquivo = false;
        m_values.vEnviandoArquivo = false;
        m_values.vSelecionandoArquivo = false;
        m_timer.start();
        m_validationTimer.start();
        setCaption(QStringLiteral("Parar Processo de Envio"));
    } else {
        m_running = false;
        m_timer.stop();
        m_validationTimer.stop();
        setCaption(QStringLiteral("Iniciar Processo de Envio"));
        emit processingStopped();
    }
}

void SendQueue::watchPrepared()
{
    const QString &folder = m_values.vCaminhoPreparados;
    if (!folder.isEmpty() && !m_preparedWatch.directories().contains(folder))
        m_preparedWatch.addPath(folder);
}

void SendQueue::setPause(const SendPause *pause)
{
    m_pause = pause;
    if (m_pause)
        connect(m_pause, &SendPause::changed, this, [this] {
            if (m_running)
                fillFreeSlots();
        });
}

bool SendQueue::paused() const
{
    return m_pause && m_pause->isPaused();
}

bool SendQueue::automaticMode() const
{
    return m_data.parametros().Processo;
}

void SendQueue::TimerEnviaArquivosTimer()
{
    const bool online = m_connection.CONECTADO();
    emit connectionChecked(online);
    if (!online)
        return;
    emit preparedFilesChanged();

    // A hung share must not hold the uploads: while its look does not answer, the index
    // folder counts as holding files, and the process goes on.
    const QString input = m_data.parametros().CaminhoXml.value_or(QString());
    const bool inputEmpty = m_inputFolder.isEmpty(input).value_or(false);
    if (inputEmpty && !m_validationTimer.isActive())
        m_validationTimer.start();

    completeHalfMovedPairs();
    // A package waiting in Temp for Preparados is work not done yet.
    if (inputEmpty && isFolderEmpty(m_values.vCaminhoPreparados)
        && isFolderEmpty(m_values.vCaminhoTransmissao) && isFolderEmpty(m_values.vCaminhoTemp)) {
        // Unattended, nobody would close the box and nothing dropped later would be sent:
        // automatic mode keeps watching the folders.
        if (automaticMode())
            return;
        m_values.vEnviandoArquivo = false;
        m_values.vSelecionandoArquivo = false;
        m_timer.stop();
        setCaption(QStringLiteral("Iniciar Processo de Envio"));
        m_messages.information(QStringLiteral("Fim do processo de Envio dos Arquivos para OLU?"));
        m_running = false;
        emit processingStopped();
        return;
    }

    m_heldUntilTick.clear();
    fillFreeSlots();
}

void SendQueue::fillFreeSlots()
{
    m_fillRequested = true;
    // Never lets events run itself: a batch pass started by a tick inside it would keep every
    // slot that frees meanwhile waiting until the pass ends. Should a slot of the window that
    // it signals ask again, the round under way goes round once more.
    if (m_filling)
        return;
    const BusyFlag filling(m_filling);
    const auto guarded = [](const char *pass, auto &&step) {
        try {
            step();
        } catch (const std::exception &failure) {
            qCWarning(lcSendQueue) << pass << "failed:" << failure.what();
        }
    };
    while (std::exchange(m_fillRequested, false)) {
        if (paused())
            break;
        if (!isFolderEmpty(m_values.vCaminhoPreparados))
            guarded("selection pass", [this] { SelecionaArquivosEnvio(); });
        // The pairs that just landed get their workers now, beside any that waited.
        if (!isFolderEmpty(m_values.vCaminhoTransmissao))
            guarded("send pass", [this] { EnviaArquivos(); });
    }
}

qint64 SendQueue::quantUpLoad() const
{
    return m_data.parametros().QuantUpLoad.value_or(0);
}

void SendQueue::completeHalfMovedPairs()
{
    const QString &preparados = m_values.vCaminhoPreparados;
    const QString &transmissao = m_values.vCaminhoTransmissao;
    for (const QString &markerName : markersIn(preparados)) {
        const QString zipName = zipNameOfMarker(markerName);
        if (QFileInfo::exists(inFolder(preparados, zipName))
            || !QFileInfo::exists(inFolder(transmissao, zipName)))
            continue;
        if (MoveFileWithReplace(inFolder(preparados, markerName),
                                inFolder(transmissao, markerName)))
            emit preparedFilesChanged();
    }
    // A delivered package loses its marker first: a package left in Transmitir without one,
    // there or in Preparados, was delivered by a run that stopped before deleting it.
    QSet<QString> marked;
    for (const QString &folder : {preparados, transmissao}) {
        for (const QString &markerName : markersIn(folder))
            marked.insert(zipNameOfMarker(markerName));
    }
    const QStringList zips
        = QDir(transmissao).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    for (const QString &zipName : zips) {
        if (zipName.endsWith(QLatin1String(".zip")) && !marked.contains(zipName)
            && QFile::remove(inFolder(transmissao, zipName)))
            UploadJournal::forget(inFolder(transmissao, zipName));
    }
}

void SendQueue::SelecionaArquivosEnvio()
{
    if (m_values.vSelecionandoArquivo)
        return;
    const qint64 free
        = quantUpLoad() - ContaArquivo(m_values.vCaminhoTransmissao, QStringLiteral("*.TXT"));
    if (free <= 0)
        return;

    const BusyFlag busy(m_values.vSelecionandoArquivo);
    for (qint64 n = 0; n < free; ++n) {
        const QStringList markers = markersIn(m_values.vCaminhoPreparados);
        if (markers.isEmpty())
            continue;
        const QString markerName = markers.first();
        const QString zipName = zipNameOfMarker(markerName);
        const QString marker = inFolder(m_values.vCaminhoPreparados, markerName);
        const QString zip = inFolder(m_values.vCaminhoPreparados, zipName);
        const bool hasMarker = QFileInfo::exists(marker);
        const bool hasZip = QFileInfo::exists(zip);

        if (hasMarker && hasZip) {
            // The marker follows only a package that arrived: a marker alone in the
            // transmission folder would send the package to the refused folder.
            // No pause between the two: a worker takes only a pair whose marker is there, and
            // a stop between the moves is mended by completeHalfMovedPairs.
            if (MoveFileWithReplace(zip, inFolder(m_values.vCaminhoTransmissao, zipName)))
                MoveFileWithReplace(marker, inFolder(m_values.vCaminhoTransmissao, markerName));
        } else if (hasMarker) {
            MoveFileWithReplace(marker, inFolder(m_values.vCaminhoRecusado, markerName));
            m_data.history().InserirLog(
                QStringLiteral("OLU"),
                QStringLiteral("Falha ao Selecionar os Arquivo para Enivo a OLU, está faltando o "
                               "arquivo ")
                    + u'"' + nativePath(zip) + u'"'
                    + QStringLiteral(", para o arquivo TXT! Verifique, Vide Manual de "
                                     "Integração OLU"),
                marker);
        } else if (hasZip) {
            if (MoveFileWithReplace(zip, inFolder(m_values.vCaminhoRecusado, zipName)))
                forgetOriginalNames(zipName);
            m_data.history().InserirLog(
                QStringLiteral("OLU"),
                QStringLiteral("Falha ao Selecionar os Arquivo para Enivo a OLU, está faltando o "
                               "arquivo ")
                    + u'"' + nativePath(marker) + u'"'
                    + QStringLiteral(", para o arquivo ZIP! Verifique, Vide Manual de "
                                     "Integração OLU"),
                zip);
        }
        emit preparedFilesChanged();
    }
}

void SendQueue::EnviaArquivos()
{
    if (m_values.vEnviandoArquivo)
        return;
    const QStringList markers = markersIn(m_values.vCaminhoTransmissao);
    const int n = static_cast<int>(markers.size());
    if (n <= 0)
        return;

    const BusyFlag busy(m_values.vEnviandoArquivo);
    const qint64 limit = quantUpLoad();
    int i = m_model.rowCount();
    for (const QString &markerName : markers) {
        if (n < i)
            continue;
        const QString caption = captionOfMarker(markerName);
        // A worker whose row was removed by hand still owns its package until it ends.
        if (m_model.findRow(caption) >= 0 || m_workers.count(caption) > 0
            || m_heldUntilTick.count(caption) > 0)
            continue;
        const QString zipName = zipNameOfMarker(markerName);
        const QString marker = inFolder(m_values.vCaminhoTransmissao, markerName);
        const QString zip = inFolder(m_values.vCaminhoTransmissao, zipName);
        const bool hasMarker = QFileInfo::exists(marker);
        const bool hasZip = QFileInfo::exists(zip);
        if (hasMarker && hasZip) {
            // The central never sees more connections than QuantUpLoad, even when the folder
            // holds more packages (the number was lowered) or rows were removed by hand.
            if (activeWorkers() >= limit)
                continue;
            const QString folder = remoteFolderFor(AbreArquivoTexto(marker));
            SendingListModel::Row row;
            row.caption = caption;
            row.tamanho = QStringLiteral("0 kb");
            row.taxa = QStringLiteral("0");
            row.status = QStringLiteral("Conectando...");
            m_model.addRow(row);
            startWorker(caption, marker, zip, folder);
        } else if (hasMarker) {
            MoveFileWithReplace(marker, inFolder(m_values.vCaminhoRecusado, markerName));
        } else if (hasZip) {
            if (MoveFileWithReplace(zip, inFolder(m_values.vCaminhoRecusado, zipName)))
                forgetOriginalNames(zipName);
        }
        ++i;
    }
}

void SendQueue::startWorker(const QString &caption, const QString &txt, const QString &zip,
                            const QString &remoteFolder)
{
    UploadConnection connection = m_central;
    connection.proxy = FtpProxySettings::fromParametros(m_data.parametros());
    if (connection.extraCaFile.isEmpty() && QFileInfo::exists(extraCaFile()))
        connection.extraCaFile = extraCaFile();
    connection.trust = trustStore(connection.extraCaFile);
    // Asked here, on the store's thread: only a package the journal holds counts as delivered
    // when the server merely shows files of its sizes.
    const bool recorded = deliveryRecorded(QFileInfo(zip).fileName());
    auto *worker = new TUploaderFiles(caption, txt, zip, remoteFolder, std::move(connection),
                                      m_bridge, recorded);
    m_workers[caption] = worker;
    connect(worker, &QThread::finished, this, [this, caption] { workerEnded(caption); });
    // A worker that ended before the connection was made must not hold its package forever.
    if (worker->isFinished())
        QMetaObject::invokeMethod(
            this, [this, caption] { workerEnded(caption); }, Qt::QueuedConnection);
}

std::shared_ptr<const TrustStore> SendQueue::trustStore(const QString &extraCa)
{
    // Built again only when the office changes its extra authorities.
    const QFileInfo file(extraCa);
    const QString source = extraCa.isEmpty() || !file.exists()
        ? QString()
        : extraCa + u'|' + QString::number(file.size()) + u'|'
            + QString::number(file.lastModified().toMSecsSinceEpoch());
    if (!m_trust || source != m_trustSource) {
        m_trust = TrustStore::load(extraCa);
        m_trustSource = source;
    }
    return m_trust;
}

void SendQueue::workerEnded(const QString &caption)
{
    const auto found = m_workers.find(caption);
    if (found == m_workers.end())
        return;
    TUploaderFiles *worker = found->second;
    m_workers.erase(found);
    worker->wait();
    const bool sent = worker->succeeded();
    // A package that failed, or that arrived but whose files could not be deleted, is
    // offered again on the next tick only: started again at once, it would ask the central
    // in a tight loop.
    const bool leftBehind
        = QFileInfo::exists(worker->fileNameZIP()) || QFileInfo::exists(worker->fileNameTXT());
    delete worker;
    if (!sent || leftBehind)
        m_heldUntilTick.insert(caption);
    emit uploadEnded(caption, sent);
    // Stopping the process stops new workers; running ones end by themselves.
    if (m_running)
        fillFreeSlots();
}

void SendQueue::applyNotice(const UploadNotice &notice)
{
    // Recorded before anything of the package is deleted, while its worker waits.
    if (notice.kind == UploadNotice::Finished)
        recordDelivery(notice.delivery);
    const int row = m_model.findRow(notice.caption);
    if (row < 0) {
        // The row was removed by hand; the package still arrived, and must not go again.
        if (notice.kind == UploadNotice::Finished)
            deleteSentPackage(notice.fileNameZIP, notice.fileNameTXT);
        return;
    }
    FileUploadCallback(notice.kind, notice.message, row, notice.bytes, notice.rate,
                       notice.remoteSize, notice.fileNameZIP, notice.fileNameTXT);
}

void SendQueue::FileUploadCallback(int kind, const QString &message, int row, qint64 bytes,
                                   qint64 rate, qint64 remoteSize, const QString &fileNameZIP,
                                   const QString &fileNameTXT)
{
    if (m_model.rowCount() == 0 || row < 0 || row >= m_model.rowCount())
        return;
    SendingListModel::Row values = m_model.row(row);
    const auto rateText = [&] { return FormatByteSize(rate, m_locale) + QStringLiteral("/ Seg"); };
    switch (kind) {
    case UploadNotice::Begin:
        values.minimum = 0;
        values.maximum = bytes > 0 ? bytes : 0;
        values.position = qMin(remoteSize < 0 ? 0 : remoteSize, values.maximum);
        values.tamanho = FormatByteSize(values.maximum, m_locale);
        values.taxa = rateText();
        values.status = message;
        m_model.updateRow(row, values);
        break;
    case UploadNotice::Progress: {
        values.position = bytes;
        const double percent = values.maximum > 0
            ? static_cast<double>(values.position) / static_cast<double>(values.maximum) * 100.0
            : 0.0;
        if (values.position >= values.maximum)
            values.position = 0;
        values.tamanho = FormatByteSize(values.maximum, m_locale);
        values.taxa = rateText();
        values.status = m_locale.toString(percent, 'f', 2) + QStringLiteral(" %") + message;
        m_model.updateRow(row, values);
        break;
    }
    case UploadNotice::End:
        values.status = message;
        values.minimum = values.position = values.maximum = 0;
        m_model.updateRow(row, values);
        break;
    case UploadNotice::Finished:
        values.status = message;
        m_model.updateRow(row, values);
        m_model.removeRowAt(row);
        deleteSentPackage(fileNameZIP, fileNameTXT);
        break;
    case UploadNotice::Failed:
        values.status = message;
        m_model.updateRow(row, values);
        m_model.removeRowAt(row);
        break;
    default:
        break;
    }
}

void SendQueue::recordDelivery(const Delivery &delivery)
{
    try {
        if (m_data.deliveries().record(delivery))
            emit delivered(m_data.deliveries().find(delivery.packageName).value_or(delivery));
    } catch (const DataLayerError &failure) {
        // The files stay; the next pass finds the package delivered and records it then.
        qCWarning(lcSendQueue) << delivery.packageName
                               << "delivered but not recorded:" << failure.text();
    }
}

void SendQueue::forgetOriginalNames(const QString &packageName)
{
    // Out of the folders it is sent from, a refused package will not be delivered.
    try {
        m_data.originalNames().forget(packageName);
    } catch (const DataLayerError &failure) {
        qCWarning(lcSendQueue) << packageName << "office's names not forgotten:" << failure.text();
    }
}

bool SendQueue::deliveryRecorded(const QString &packageName) const
{
    try {
        return m_data.deliveries().contains(packageName);
    } catch (const DataLayerError &failure) {
        qCWarning(lcSendQueue) << packageName << "not looked up:" << failure.text();
        return false;
    }
}

void SendQueue::deleteSentPackage(const QString &fileNameZIP, const QString &fileNameTXT)
{
    // Only a package the journal of deliveries holds goes: the record is never lost with it.
    if (fileNameZIP.isEmpty() || !deliveryRecorded(QFileInfo(fileNameZIP).fileName()))
        return;
    // The marker first: a package found alone after a stop between the two is known to have
    // been delivered, while a marker found alone stands for a package that never came.
    if (!fileNameTXT.isEmpty() && QFileInfo::exists(fileNameTXT))
        QFile::remove(fileNameTXT);
    if (!fileNameZIP.isEmpty() && QFileInfo::exists(fileNameZIP))
        QFile::remove(fileNameZIP);
    // While a file stays, its record tells the next pass that the package already arrived.
    if (!fileNameZIP.isEmpty() && !QFileInfo::exists(fileNameZIP)
        && !QFileInfo::exists(fileNameTXT))
        UploadJournal::forget(fileNameZIP);
}

void SendQueue::ListView_EnvioDelete(int row)
{
    m_model.removeRowAt(row);
}

} // namespace tramora
