#pragma once

#include <QString>

namespace tramora {

struct ValidationState;

// The batch run's own history messages, as the office reads them.
namespace batchmsg {

QString structureFailure(); // the index was refused by the engine
QString p7sNoLongerAllowed();
QString documentCheckFailed();
// Lists the attachments whose release flag is false, in the central's order.
QString attachmentsRefused(const ValidationState &state);
QString packingFailed();

// When the run cannot do its work; they say what happened and what to do.
// "%1" stands for the folder.
QString indexFolderAway();
QString documentFolderAway();
QString notARegularFile(const QString &name);
QString undecodableName(const QString &latin1Name);
QString refusedFolderClosed(const QString &Arquivo, const QString &folder);
QString preparedFolderClosed(const QString &folder);
// The disk that holds the workspace's Temp folder is full; "%1" stands for the folder.
QString workspaceDiskFull(const QString &folder);

} // namespace batchmsg

} // namespace tramora
