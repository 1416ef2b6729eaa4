#include "batch/FileTaking.h"

#include "platform/DurableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace tramora {

namespace {

const QString asideSuffix = QStringLiteral(".tramora");

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString inFolder(const QString &folder, const QString &path)
{
    return folder + QLatin1Char('/') + QFileInfo(path).fileName();
}

const QString partialInfix = QStringLiteral(".tramora.");

// The name, this program's mark and six characters: a partial copy is told from any file of
// the office's, also in the office's own folders.
QString partialNameFor(const QString &target)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = target + partialInfix;
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return name;
}

// A verified copy under a partial name in target's folder; empty when it failed.
QString copyBeside(const QString &file, const QString &target)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString partial = partialNameFor(target);
        if (copyVerified(file, partial))
            return partial;
        if (!QFileInfo::exists(partial))
            break; // the copy itself failed, not the name
    }
    return {};
}

bool sameContent(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (!a.atEnd()) {
        if (a.read(chunk) != b.read(chunk))
            return false;
    }
    return true;
}

} // namespace

bool moveReplacing(const QString &file, const QString &target)
{
    const RenameResult renamed = renameReplacing(file, target);
    if (renamed != RenameResult::OtherVolume)
        return renamed == RenameResult::Done;
    const QString partial = copyBeside(file, target);
    if (partial.isEmpty())
        return false;
    if (renameReplacing(partial, target) != RenameResult::Done || !syncFolder(folderOf(target))) {
        QFile::remove(partial);
        return false;
    }
    return QFile::remove(file);
}

namespace {

enum class Placed { Done, Occupied, Failed };

// Moves file to target unless a file already stands there.
Placed placeWithoutReplacing(const QString &file, const QString &target)
{
    switch (renameWithoutReplacing(file, target)) {
    case RenameResult::Done:
        return Placed::Done;
    case RenameResult::Occupied:
        return Placed::Occupied;
    case RenameResult::OtherVolume:
        break;
    case RenameResult::InUse:
    case RenameResult::Failed:
        return Placed::Failed;
    }
    const QString partial = copyBeside(file, target);
    if (partial.isEmpty())
        return Placed::Failed;
    const RenameResult placed = renameWithoutReplacing(partial, target);
    if (placed != RenameResult::Done || !syncFolder(folderOf(target))) {
        QFile::remove(partial);
        return placed == RenameResult::Occupied ? Placed::Occupied : Placed::Failed;
    }
    QFile::remove(file);
    return Placed::Done;
}

// Puts a version that cannot return to its drop folder into recusado without replacing any
// file there: another version of the same name, kept there before, has its own name and
// stays. Under its own name when that is free, else numbered. False when it stays where it is.
bool keepInRecusado(const QString &file, const QString &original, const QString &recusado)
{
    const QFileInfo info(original);
    for (int number = 1; number < 1000; ++number) {
        const QString name = number == 1 ? info.fileName()
            : info.suffix().isEmpty() ? QStringLiteral("%1 (%2)").arg(info.fileName()).arg(number)
                                      : QStringLiteral("%1 (%2).%3")
                                            .arg(info.completeBaseName())
                                            .arg(number)
                                            .arg(info.suffix());
        const QString target = recusado + QLatin1Char('/') + name;
        // A member of a refusal undone, already in Recusado under its name, stays as it is.
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
            return true;
        switch (placeWithoutReplacing(file, target)) {
        case Placed::Done:
            return true;
        case Placed::Occupied:
            if (sameContent(file, target))
                return QFile::remove(file);
            break;
        case Placed::Failed:
            return false;
        }
    }
    return false;
}

QString notReturnedMessage()
{
    return QStringLiteral("O arquivo não pôde voltar para a pasta de origem depois de uma falha "
                          "ao preparar o pacote e foi movido para a pasta Recusado. Verifique !");
}

QString occupiedMessage()
{
    return QStringLiteral("O arquivo não pôde voltar para a pasta de origem depois de uma falha "
                          "ao preparar o pacote, porque lá já existe outro arquivo com o mesmo "
                          "nome; esta versão foi movida para a pasta Recusado. Verifique !");
}

} // namespace

void JudgedStamps::record(const QString &path, const FileStamp &stamp)
{
    m_stamps[QDir::cleanPath(path)] = stamp;
}

std::optional<FileStamp> JudgedStamps::of(const QString &path) const
{
    const auto found = m_stamps.find(QDir::cleanPath(path));
    if (found == m_stamps.end())
        return std::nullopt;
    return found->second;
}

bool sameVersion(const FileStamp &first, const FileStamp &second)
{
    return first.device == second.device && first.inode == second.inode && first.size == second.size
        && first.modifiedNs == second.modifiedNs && first.regular == second.regular;
}

QString asidePath(const QString &path)
{
    return path + asideSuffix;
}

bool isAsideName(const QString &name)
{
    return name.size() > asideSuffix.size() && name.endsWith(asideSuffix);
}

QString originalOfAside(const QString &aside)
{
    return aside.chopped(asideSuffix.size());
}

Taken takeJudgedFile(const QString &file, const std::optional<FileStamp> &judged,
                     const QString &target, const QString &recusado,
                     std::vector<RecoveryNote> &notes)
{
    if (!judged)
        return Taken::Changed;
    const QString aside = asidePath(file);
    switch (renameWithoutReplacing(file, aside)) {
    case RenameResult::Done:
        break;
    case RenameResult::Occupied:
        return Taken::Failed; // a killed take's file; returned at the next start
    case RenameResult::InUse:
        return Taken::Changed; // still being written: not settled, so judged again later
    default:
        return QFileInfo::exists(file) ? Taken::Failed : Taken::Changed;
    }
    const std::optional<FileStamp> now = fileStampOf(aside);
    if (!now || !sameVersion(*now, *judged)) {
        returnFile(aside, file, recusado, notes);
        return Taken::Changed;
    }
    if (moveReplacing(aside, target))
        return Taken::Moved;
    returnFile(aside, file, recusado, notes);
    return Taken::Failed;
}

void returnFile(const QString &file, const QString &original, const QString &recusado,
                std::vector<RecoveryNote> &notes)
{
    if (!QFileInfo::exists(file))
        return;
    const QString name = QFileInfo(original).fileName();
    switch (placeWithoutReplacing(file, original)) {
    case Placed::Done:
        return;
    case Placed::Occupied:
        // A copy across volumes interrupted after its target was complete leaves both.
        if (sameContent(file, original)) {
            QFile::remove(file);
            return;
        }
        if (keepInRecusado(file, original, recusado))
            notes.push_back({name, occupiedMessage()});
        return;
    case Placed::Failed:
        if (keepInRecusado(file, original, recusado))
            notes.push_back({name, notReturnedMessage()});
        return;
    }
}

bool isPartialCopyName(const QString &name)
{
    static const QRegularExpression pattern(QRegularExpression::escape(partialInfix)
                                            + QStringLiteral("[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

void removePartialCopies(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isPartialCopyName(name))
            QFile::remove(dir.filePath(name));
    }
}

QString stagedRefusalPath(const QString &recusado, const QString &member)
{
    return asidePath(inFolder(recusado, member));
}

bool completeRefusal(const QString &staged)
{
    return renameReplacing(staged, originalOfAside(staged)) == RenameResult::Done;
}

void completeStagedRefusals(const QString &recusado)
{
    if (recusado.isEmpty())
        return;
    const QDir dir(recusado);
    for (const QString &name :
         dir.entryList({QLatin1Char('*') + asideSuffix}, QDir::Files | QDir::Hidden | QDir::System))
        completeRefusal(dir.filePath(name));
}

std::vector<RecoveryNote> returnAsideFiles(const QString &folder, const QString &recusado)
{
    std::vector<RecoveryNote> notes;
    if (folder.isEmpty())
        return notes;
    const QDir dir(folder);
    const QStringList asides = dir.entryList({QLatin1Char('*') + asideSuffix},
                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : asides) {
        const QString aside = dir.filePath(name);
        const QString original = originalOfAside(aside);
        // A refusal cut short after the copy reached Recusado, before the file set aside was
        // removed: the version is refused already, and a second copy must not wait here.
        const QString refused = inFolder(recusado, original);
        if (QFileInfo::exists(refused) && sameContent(aside, refused)) {
            QFile::remove(aside);
            continue;
        }
        returnFile(aside, original, recusado, notes);
    }
    return notes;
}

} // namespace tramora
