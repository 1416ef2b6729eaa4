#pragma once

#include <QDateTime>
#include <QString>

namespace tramora {

// What earlier attempts may have left on the central for one package. A retry reads it before
// it writes anything to the server, because what the server shows (the sizes of the ZIP and of
// the marker) cannot tell a marker still on its way from one that never went, nor a partial ZIP
// of this office from someone else's file. It lives in a subfolder of the package's folder, so
// the folder's own listings never see it, and goes when the queue deletes the package.
struct UploadJournal
{
    enum class Stage {
        None, // this office never wrote the package to the server
        Zip, // a ZIP store was started: a copy the server holds, whole or not, is ours
        Marker, // a marker store was started at markerStartedAt and was never confirmed
        Delivered, // the central has the package
    };

    Stage stage = Stage::None;
    // The local ZIP the record was written for: a record of another size is not this package's.
    qint64 zipSize = -1;
    // Once a marker store has begun, the ZIP on the server is never resumed again.
    bool markerTried = false;
    QDateTime markerStartedAt;

    // What the journal of deliveries keeps once the package is delivered, gathered here so
    // that a run started after a kill still knows it: how many times a worker went to the
    // server for the package, when the first went, the ZIP's size as the server reported it
    // before the marker went, and when the central was known to have the package.
    int attempts = 0;
    QDateTime firstAttemptAt;
    qint64 serverZipSize = -1;
    QDateTime deliveredAt;

    // The record kept for the ZIP at zipPath, or an empty one (stage None) when there is none,
    // it cannot be read, or it was written for a ZIP of another size.
    static UploadJournal read(const QString &zipPath, qint64 zipSize);
    // Replaces the record whole, or leaves the earlier one.
    bool write(const QString &zipPath) const;
    static void forget(const QString &zipPath);
    static QString pathFor(const QString &zipPath);
};

} // namespace tramora
