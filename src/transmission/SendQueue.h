#pragma once

#include "batch/FolderEmptiness.h"
#include "store/DeliveryJournal.h"
#include "transmission/SendingListModel.h"
#include "transmission/UploadConnection.h"
#include "transmission/UploadNotice.h"

#include <QFileSystemWatcher>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <set>

namespace tramora {

class DataModule;
class InternetConnection;
class MessageBoxes;
class SendPause;
class TUploaderFiles;
class TrustStore;
class UploadBridge;
struct ProcessValues;

// Moves prepared packages into the transmission folder, never more than QuantUpLoad at a
// time, starts one worker per package there and keeps the sending list up to date. Runs on
// the user-interface thread; the workers reach it only through their notices. While the
// process runs, a worker that ends, a package that lands in Preparados and a pair that lands
// in the transmission folder start the next upload at once; the tick is left the connection
// test, the end of the process and the retry of failed packages. Moving packages and starting
// workers never lets events run, so no batch pass runs inside that work.
class SendQueue final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SendQueue)

public:
    // validationTimer is the batch run's timer, switched together with the send timer.
    SendQueue(ProcessValues &values, DataModule &data, MessageBoxes &messages,
              InternetConnection &connection, QTimer &validationTimer, UploadConnection central,
              QObject *parent = nullptr);
    // Running workers are let go: their transfers are abandoned and their files stay.
    ~SendQueue() override;

    SendingListModel &model() { return m_model; }
    QTimer &TimerEnviaArquivos() { return m_timer; }
    bool isRunning() const { return m_running; }
    // "Iniciar Processo de Envio" or "Parar Processo de Envio".
    const QString &actionCaption() const { return m_caption; }
    // Workers whose thread has not ended yet.
    int activeWorkers() const { return static_cast<int>(m_workers.size()); }

    void actIniciarEnvioExecute();
    void TimerEnviaArquivosTimer();
    // Completes a pair that a stop left half-moved between Preparados and Transmitir (the
    // marker follows its package), and deletes a delivered package whose marker a stop left
    // deleted alone. Done at start-up and on every tick.
    void completeHalfMovedPairs();
    void SelecionaArquivosEnvio();
    void EnviaArquivos();
    void FileUploadCallback(int kind, const QString &message, int row, qint64 bytes, qint64 rate,
                            qint64 remoteSize, const QString &fileNameZIP,
                            const QString &fileNameTXT);
    // Ctrl+Delete on a row: the row goes, its worker runs on.
    void ListView_EnvioDelete(int row);

    void setLocale(const QLocale &locale) { m_locale = locale; }
    // While the office's pause holds, no package leaves Preparados and no upload starts; the
    // ones under way finish. The queue takes up the work as the pause ends.
    void setPause(const SendPause *pause);
    // The extra authorities the workers trust, in the Data folder beside the executable.
    QString extraCaFile() const;
    static QString extraCaFileName() { return QStringLiteral("CentralCA.pem"); }

signals:
    // The window refreshes its list of prepared files.
    void preparedFilesChanged();
    void actionCaptionChanged(const QString &caption);
    // The send process was switched off; a running validation pass ends after its file.
    void processingStopped();
    // A worker's thread ended; sent tells whether its package arrived whole.
    void uploadEnded(const QString &caption, bool sent);
    // The central confirmed a package and the journal of deliveries holds it now.
    void delivered(const tramora::Delivery &delivery);
    // The tick asked whether the workstation is online.
    void connectionChecked(bool online);

private:
    // Starts whatever can start now; asked for again while it runs, it goes round once more.
    void fillFreeSlots();
    std::shared_ptr<const TrustStore> trustStore(const QString &extraCa);
    qint64 quantUpLoad() const;
    void applyNotice(const UploadNotice &notice);
    void startWorker(const QString &caption, const QString &txt, const QString &zip,
                     const QString &remoteFolder);
    void workerEnded(const QString &caption);
    void setCaption(const QString &caption);
    void watchPrepared();
    void deleteSentPackage(const QString &fileNameZIP, const QString &fileNameTXT);
    void recordDelivery(const Delivery &delivery);
    bool deliveryRecorded(const QString &packageName) const;
    void forgetOriginalNames(const QString &packageName);
    bool automaticMode() const;
    bool paused() const;

    ProcessValues &m_values;
    DataModule &m_data;
    MessageBoxes &m_messages;
    InternetConnection &m_connection;
    QTimer &m_validationTimer;
    const SendPause *m_pause = nullptr;
    UploadConnection m_central;
    SendingListModel m_model;
    QTimer m_timer;
    QFileSystemWatcher m_preparedWatch;
    std::shared_ptr<UploadBridge> m_bridge;
    std::map<QString, TUploaderFiles *> m_workers;
    QLocale m_locale;
    QString m_caption;
    // Packages whose upload failed, or whose files stayed after they arrived, wait for the
    // next tick, so that the central is not asked again in a tight loop.
    std::set<QString> m_heldUntilTick;
    std::shared_ptr<const TrustStore> m_trust;
    QString m_trustSource;
    FolderEmptiness m_inputFolder;
    bool m_running = false;
    bool m_filling = false;
    bool m_fillRequested = false;
};

} // namespace tramora
