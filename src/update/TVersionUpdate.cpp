#include "update/TVersionUpdate.h"

#include "common/EventPause.h"
#include "common/MessageBoxes.h"
#include "update/ExecutableSwap.h"
#include "update/TVersionInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace tramora {

namespace {

// The answers are short texts; a service that sends Latin-1 is read as such.
QString decodeAnswer(const QByteArray &body)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(body);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(body);
}

// Used only when it is whole and runs here: a cut or a wrong file must not replace the
// program the office starts.
bool isWholeExecutable(const HttpsReply &reply, const QString &path)
{
    return reply.transferred && reply.status == 200 && reply.received > 0
        && (reply.announcedLength < 0 || reply.received == reply.announcedLength)
        && QFileInfo(path).size() == reply.received && isExecutableOfThisPlatform(path);
}

} // namespace

TVersionUpdate::TVersionUpdate(VersionUpdateSettings settings, MessageBoxes &messages,
                               TransferProgress downloadProgress)
    : m_settings(std::move(settings))
    , m_messages(messages)
    , m_downloadProgress(std::move(downloadProgress))
    , m_client(m_settings.extraCaFile)
{ }

QString TVersionUpdate::downloadFailed()
{
    return QStringLiteral("ERRO");
}

QString TVersionUpdate::GetUpdateURL(const QString &executable)
{
    TVersionInfo::SetAppName(executable);
    return TVersionInfo::getInstance()->getPropertyValue(QStringLiteral("updateURL"));
}

void TVersionUpdate::CheckUpdates(const QString &executable, bool aBarraApp, QString &answer,
                                  bool aManut)
{
    answer.clear();
    const QString base = GetUpdateURL(executable);
    if (base.isEmpty())
        return;
    const QString &cns = m_settings.Cns;
    const QString &version = m_settings.localVersion;
    QString address;
    if (aManut)
        address = base + QStringLiteral("/atualizacao/eOluManutencao.txt?cns=") + cns
            + QStringLiteral("&versao=") + version;
    else if (!aBarraApp)
        address = base + QStringLiteral("/atualizacao/eOluEnvioVersao.txt?cns=") + cns
            + QStringLiteral("&versao=") + version;
    else
        address = base + QStringLiteral("/atualizacao/Recusados/") + cns
            + QStringLiteral(".txt?cns=") + cns + QStringLiteral("&versao=") + version;
    const HttpsReply reply = m_client.get(address.toUtf8(), m_settings.questionLimits);
    if (reply.succeeded())
        answer = decodeAnswer(reply.body);
}

QString TVersionUpdate::Download(const QString &executable)
{
    const QString fileName = QFileInfo(executable).fileName();
    const QString target = withExtension(executable, QStringLiteral(".new"));
    const QString base = GetUpdateURL(executable);
    bool swapped = false;
    {
        QFile file(target);
        if (!base.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            waitWithEventsFlowing(m_settings.downloadPauseMs);
            const HttpsReply reply
                = m_client.get((base + QStringLiteral("/atualizacao/") + fileName).toUtf8(),
                               m_settings.downloadLimits, &file, m_downloadProgress);
            waitWithEventsFlowing(m_settings.downloadPauseMs);
            file.close();
            swapped = isWholeExecutable(reply, target) && swapInExecutable(target, executable);
        }
    }
    if (swapped)
        return executable;

    QFile::remove(target);
    QString published;
    CheckUpdates(executable, false, published, false);
    m_messages.information(QStringLiteral("Erro ao fazer o download do novo Aplicativo: ")
                           + fileName + QStringLiteral(" Versão: ") + published);
    return downloadFailed();
}

} // namespace tramora
