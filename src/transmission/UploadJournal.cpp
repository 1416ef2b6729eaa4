/*
 * Keeps one package's upload record as a compact JSON file named after the ZIP with ".journal"
 * added, in a ".uploads" subfolder beside it. read parses the record back and drops one whose
 * stored zipSize differs from the caller's, write replaces it whole, and forget removes it. Stages
 * are stored as names and moments as UTC ISO strings with milliseconds; a moment that is not set
 * is left out of the file.
 */
#include "transmission/UploadJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace tramora {

namespace {

const QString folderName = QStringLiteral(".uploads");
const QString stageKey = QStringLiteral("stage");
const QString zipSizeKey = QStringLiteral("zipSize");
const QString markerTriedKey = QStringLiteral("markerTried");
const QString markerStartedKey = QStringLiteral("markerStartedAt");
const QString attemptsKey = QStringLiteral("attempts");
const QString firstAttemptKey = QStringLiteral("firstAttemptAt");
const QString serverZipSizeKey = QStringLiteral("serverZipSize");
const QString deliveredKey = QStringLiteral("deliveredAt");

QDateTime momentOf(const QJsonObject &object, const QString &key)
{
    // A missing key gives an empty string, which parses to an invalid QDateTime, so a moment left
    // out by insertMoment reads back as not set.
    return QDateTime::fromString(object.value(key).toString(), Qt::ISODateWithMs);
}

void insertMoment(QJsonObject &object, const QString &key, const QDateTime &moment)
{
    if (moment.isValid())
        object.insert(key, moment.toUTC().toString(Qt::ISODateWithMs));
}

QString stageName(UploadJournal::Stage stage)
{
    switch (stage) {
    case UploadJournal::Stage::Zip:
        return QStringLiteral("zip");
    case UploadJournal::Stage::Marker:
        return QStringLiteral("marker");
    case UploadJournal::Stage::Delivered:
        return QStringLiteral("delivered");
    case UploadJournal::Stage::None:
        break;
    }
    // None, and any value outside the listed cases, is written as "none".
    return QStringLiteral("none");
}

UploadJournal::Stage stageNamed(const QString &name)
{
    if (name == QLatin1String("zip"))
        return UploadJournal::Stage::Zip;
    if (name == QLatin1String("marker"))
        return UploadJournal::Stage::Marker;
    if (name == QLatin1String("delivered"))
        return UploadJournal::Stage::Delivered;
    // Any unknown or missing name, "none" included, reads back as None.
    return UploadJournal::Stage::None;
}

} // namespace

QString UploadJournal::pathFor(const QString &zipPath)
{
    const QFileInfo zip(zipPath);
    // For example, /out/pkg.zip maps to /out/.uploads/pkg.zip.journal.
    return zip.dir().filePath(folderName + QLatin1Char('/') + zip.fileName()
                              + QStringLiteral(".journal"));
}

UploadJournal UploadJournal::read(const QString &zipPath, qint64 zipSize)
{
    QFile file(pathFor(zipPath));
    // No record on disk gives a default record: stage None, zipSize -1, no attempts.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Contents that are not a JSON object give an empty object. zipSize then reads as -1, so the
    // size check below rejects it for any real file size.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    UploadJournal journal;
    journal.zipSize = object.value(zipSizeKey).toInteger(-1);
    // A record written for a ZIP of 1000 bytes is ignored when the local ZIP now has 1200.
    if (journal.zipSize != zipSize)
        return {};
    journal.stage = stageNamed(object.value(stageKey).toString());
    journal.markerTried = object.value(markerTriedKey).toBool();
    journal.markerStartedAt = momentOf(object, markerStartedKey);
    journal.attempts = object.value(attemptsKey).toInt(0);
    journal.firstAttemptAt = momentOf(object, firstAttemptKey);
    journal.serverZipSize = object.value(serverZipSizeKey).toInteger(-1);
    journal.deliveredAt = momentOf(object, deliveredKey);
    // A marker store of unknown time is taken as just begun: the package is held, not resent.
    if (journal.stage == Stage::Marker && !journal.markerStartedAt.isValid())
        journal.markerStartedAt = QDateTime::currentDateTimeUtc();
    return journal;
}

bool UploadJournal::write(const QString &zipPath) const
{
    const QString path = pathFor(zipPath);
    // When the folder cannot be made, nothing is written and any earlier record stays.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QJsonObject object{{stageKey, stageName(stage)},
                       {zipSizeKey, zipSize},
                       {markerTriedKey, markerTried},
                       {attemptsKey, attempts},
                       {serverZipSizeKey, serverZipSize}};
    insertMoment(object, markerStartedKey, markerStartedAt);
    insertMoment(object, firstAttemptKey, firstAttemptAt);
    insertMoment(object, deliveredKey, deliveredAt);
    // QSaveFile writes to a temporary file and only replaces the record on commit, so a failed or
    // cut-off write leaves the previous record whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return file.commit();
}

void UploadJournal::forget(const QString &zipPath)
{
    const QString path = pathFor(zipPath);
    // A failed removal is not reported, and rmdir only succeeds on an empty folder.
    QFile::remove(path);
    // The folder goes with its last record; another package's record keeps it.
    QDir().rmdir(QFileInfo(path).path());
}

} // namespace tramora
