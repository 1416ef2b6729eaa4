/*
 * Keeps a short text file with the installed version on its first line and, on the second, the
 * mark "avisado" once the office was told. The constructor reads it once. Each record call changes
 * the in-memory pair and rewrites the whole file through save.
 */
#include "update/UpdateJournal.h"

#include "store/DataModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tramora {

namespace {

const QByteArray toldMark = QByteArrayLiteral("avisado");

} // namespace

UpdateJournal::UpdateJournal(QString file)
    : m_file(std::move(file))
{
    QFile journal(m_file);
    if (!journal.open(QIODevice::ReadOnly))
        return;
    // Only the first 4096 bytes are read. value() yields empty arrays for missing lines, so an
    // absent or empty file leaves no version and told false.
    const QList<QByteArray> lines = journal.read(4096).split('\n');
    m_installed = QString::fromUtf8(lines.value(0)).trimmed();
    // The mark counts only beneath a version, so a file with just the mark reads as nothing told.
    m_told = !m_installed.isEmpty() && lines.value(1).trimmed() == toldMark;
}

QString UpdateJournal::fileBeside(const QString &executable)
{
    return QDir(QFileInfo(executable).path())
        .filePath(DataModule::dataFolderName() + QStringLiteral("/Atualizacao.txt"));
}

bool UpdateJournal::recordInstalled(const QString &version)
{
    m_installed = version.trimmed();
    m_told = false;
    return save();
}

bool UpdateJournal::recordOfficeTold()
{
    m_told = true;
    return save();
}

bool UpdateJournal::save() const
{
    if (!QDir().mkpath(QFileInfo(m_file).path()))
        return false;
    // QSaveFile replaces the journal only on commit, so a failed write leaves the old one intact.
    QSaveFile journal(m_file);
    if (!journal.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = m_installed.toUtf8() + '\n';
    if (m_told)
        text += toldMark + '\n';
    journal.write(text);
    return journal.commit();
}

} // namespace tramora
