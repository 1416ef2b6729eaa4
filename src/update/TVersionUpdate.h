#pragma once

#include "update/HttpsClient.h"

#include <QString>

namespace tramora {

class MessageBoxes;

// What the questions and the download need beside the executable's path.
struct VersionUpdateSettings
{
    QString Cns;
    QString localVersion; // four numbers joined by points
    QString extraCaFile; // authorities trusted beside the system's; may be missing
    HttpsLimits questionLimits;
    HttpsLimits downloadLimits{3000, 30 * 60 * 1000, 30};
    // The pauses around the download, in which the message window is drawn.
    int downloadPauseMs = 1000;
    // How long a downloaded program may take to print its version.
    int versionProbeTimeoutMs = 30000;
};

// The questions put to the central's HTTPS service and the download of a new executable.
class TVersionUpdate final
{
public:
    TVersionUpdate(VersionUpdateSettings settings, MessageBoxes &messages,
                   TransferProgress downloadProgress = {});

    // The central's base address, as the executable's version information gives it.
    QString GetUpdateURL(const QString &executable);
    // aManut: the maintenance question; otherwise aBarraApp: the refused-files question;
    // otherwise the current-version question. The answer is the body as it arrived; empty
    // when the request failed or no base address is known (then nothing is sent).
    void CheckUpdates(const QString &executable, bool aBarraApp, QString &answer, bool aManut);
    enum class DownloadResult {
        Swapped,
        // Nothing was downloaded: the program's folder takes no new file. The user was told.
        FolderNotWritable,
        // The download failed or brought something else than publishedVersion of this
        // program. The user was told.
        Failed,
    };

    // Downloads the published executable and swaps it in once it has shown, started with the
    // version argument, that it is this program of publishedVersion. Unless it was swapped
    // in, nothing on disk has changed.
    DownloadResult Download(const QString &executable, const QString &publishedVersion);

private:
    VersionUpdateSettings m_settings;
    MessageBoxes &m_messages;
    TransferProgress m_downloadProgress;
    HttpsClient m_client;
};

} // namespace tramora
