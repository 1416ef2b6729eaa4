/*
 * Puts questions to the central's HTTPS service and replaces the program's executable with a
 * downloaded copy. Both paths start from GetUpdateURL, and an empty base address means no request
 * is sent. CheckUpdates builds one of three text addresses from the Cns and the local version and
 * decodes the reply body. Download writes the new program to a separate path and checks that it
 * arrived whole. It then gives it the old program's permissions and starts it to confirm its
 * version, and only then swaps it in. Otherwise it removes the file and tells the user which
 * version the central publishes.
 */
#include "update/TVersionUpdate.h"

#include "common/EventPause.h"
#include "common/MessageBoxes.h"
#include "platform/ExecutableFile.h"
#include "update/TVersionInfo.h"
#include "update/VersionProbe.h"
#include "workspace/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace tramora {

namespace {

// The answers are short texts; a service that sends Latin-1 is read as such.
QString decodeAnswer(const QByteArray &body)
{
    // The whole body is tried as UTF-8 first; any invalid sequence sets hasError, and then the
    // body is reread as Latin-1, which maps every byte to a character.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(body);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(body);
}

// Whole as announced and a program of this machine: only such a file is worth starting.
bool isWholeExecutable(const HttpsReply &reply, const QString &path)
{
    // Each test rejects one kind of partial file. The reply needs status 200 and at least one
    // byte. When a length was announced (negative means none), it must match the received count,
    // so 4 999 000 of 5 000 000 fails. The disk file must hold exactly the received bytes, which
    // catches a short write.
    return reply.transferred && reply.status == 200 && reply.received > 0
        && (reply.announcedLength < 0 || reply.received == reply.announcedLength)
        && QFileInfo(path).size() == reply.received && isExecutableOfThisPlatform(path);
}

QString folderNotWritableMessage(const QString &folder, const QString &version)
{
    return QStringLiteral("Não foi possível atualizar o aplicativo de envio para a versão ")
        + version + QStringLiteral(": o Tramora não tem permissão para gravar na pasta \"")
        + QDir::toNativeSeparators(folder)
        + QStringLiteral("\". Libere a gravação nesta pasta ou procure o suporte.");
}

} // namespace

// Members are initialised in declaration order, so m_client reads extraCaFile from m_settings
// after the move, not from the moved-from parameter.
TVersionUpdate::TVersionUpdate(VersionUpdateSettings settings, MessageBoxes &messages,
                               TransferProgress downloadProgress)
    : m_settings(std::move(settings))
    , m_messages(messages)
    , m_downloadProgress(std::move(downloadProgress))
    , m_client(m_settings.extraCaFile)
{ }

QString TVersionUpdate::GetUpdateURL(const QString &executable)
{
    // The executable is named to TVersionInfo before the property is read, so the address comes
    // from that executable's information.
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
    // aManut wins over aBarraApp. The refused-files address carries the Cns twice, e.g. Cns 123456
    // gives base/atualizacao/Recusados/123456.txt?cns=123456&versao=….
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
    // When the request fails, answer keeps the empty value it was cleared to.
    if (reply.succeeded())
        answer = decodeAnswer(reply.body);
}

TVersionUpdate::DownloadResult TVersionUpdate::Download(const QString &executable,
                                                        const QString &publishedVersion)
{
    const QFileInfo program(executable);
    const QString fileName = program.fileName();
    const QString target = downloadedProgramPath(executable);
    const QString base = GetUpdateURL(executable);
    bool swapped = false;
    if (!base.isEmpty()) {
        QFile file(target);
        // Truncate discards a leftover from an earlier attempt. A failed open is reported as an
        // unwritable folder before any request goes out.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_messages.error(folderNotWritableMessage(program.path(), publishedVersion.trimmed()));
            return DownloadResult::FolderNotWritable;
        }
        waitWithEventsFlowing(m_settings.downloadPauseMs);
        const HttpsReply reply
            = m_client.get((base + QStringLiteral("/atualizacao/") + fileName).toUtf8(),
                           m_settings.downloadLimits, &file, m_downloadProgress);
        waitWithEventsFlowing(m_settings.downloadPauseMs);
        // Closing flushes the buffered bytes, so the size isWholeExecutable reads from disk
        // matches what was written.
        file.close();
        // Started before it replaces anything: a cut or a wrong program fails here, not at
        // the office's next start.
        swapped = isWholeExecutable(reply, target)
            && QFile::setPermissions(target, QFile::permissions(executable))
            && printsVersion(target, publishedVersion, m_settings.versionProbeTimeoutMs)
            && swapInExecutable(target, executable, previousProgramPath(executable));
    }
    // swapped stays false when no base address is known, so that case also takes the removal and
    // message path.
    if (swapped)
        return DownloadResult::Swapped;

    // When no base address was known the target was never created, and removing it finds nothing.
    QFile::remove(target);
    QString published;
    // The current-version answer fills the message; if that question fails too, the message ends
    // with an empty version.
    CheckUpdates(executable, false, published, false);
    m_messages.information(QStringLiteral("Erro ao fazer o download do novo Aplicativo: ")
                           + fileName + QStringLiteral(" Versão: ") + published);
    return DownloadResult::Failed;
}

} // namespace tramora
