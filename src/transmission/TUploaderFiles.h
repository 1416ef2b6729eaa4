#pragma once

#include "store/DeliveryJournal.h"
#include "transmission/UploadConnection.h"
#include "transmission/UploadJournal.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <memory>

namespace tramora {

class FtpsSession;
class UploadBridge;

// Sends one package to the central on its own thread: the ZIP, then its marker. The marker goes
// only once the server holds the whole ZIP, because the central acts on the marker. A retry
// resumes a ZIP cut off midway and never writes to the server while an earlier marker may still
// land there (UploadPlan). On any failure both files stay where they are for a later pass.
class TUploaderFiles final : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TUploaderFiles)

public:
    // Starts at once. deliveryRecorded tells whether the journal of deliveries holds the
    // package's name, asked by the queue on the store's thread: the worker never uses the store.
    TUploaderFiles(QString caption, QString fileNameTXT, QString fileNameZIP, QString remoteFolder,
                   UploadConnection connection, std::shared_ptr<UploadBridge> bridge,
                   bool deliveryRecorded = false, QObject *parent = nullptr);
    ~TUploaderFiles() override;

    const QString &FCaption() const { return m_caption; }
    const QString &remoteFolder() const { return m_remoteFolder; }
    const QString &fileNameZIP() const { return m_fileNameZIP; }
    const QString &fileNameTXT() const { return m_fileNameTXT; }
    // After the thread ended: whether the package arrived whole, and if not, why.
    bool succeeded() const { return m_succeeded; }
    const QString &failureReason() const { return m_failureReason; }

protected:
    void run() override;

private:
    bool upload();
    bool sendZip(FtpsSession &session, UploadJournal &journal, qint64 offset);
    bool sendMarker(FtpsSession &session, UploadJournal &journal);
    bool transfer(FtpsSession &session, const QString &localPath, qint64 offset);
    void FTPWorkBegin(qint64 total);
    bool FTPWork(qint64 sent, qint64 total);
    void FTPWorkEnd();
    void FinishedUpload();
    bool markDelivered(UploadJournal &journal, const QDateTime &at);
    Delivery deliveryOf() const;
    void HandleException();

    const QString m_caption;
    const QString m_fileNameTXT;
    const QString m_fileNameZIP;
    const QString m_remoteFolder;
    const UploadConnection m_connection;
    const std::shared_ptr<UploadBridge> m_bridge;
    const bool m_deliveryRecorded;
    // The package's upload record as this worker left it; the journal of deliveries is
    // written from it.
    UploadJournal m_journal;

    QElapsedTimer vHoraInicio;
    qint64 vTaxaTransferencia = 0;
    qint64 bytesToTransfer = -1;
    // Where the transfer under way began in its file; 0 unless a ZIP is resumed.
    qint64 m_resumedFrom = 0;
    qint64 m_lastReported = -1;
    QElapsedTimer m_sinceReport;
    bool m_succeeded = false;
    // Set once the package is stored: the marker then goes whole even when the worker is let go.
    bool m_sendingMarker = false;
    QString m_failureReason;
};

} // namespace tramora
