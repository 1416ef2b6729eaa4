#include "transmission/UploadPlan.h"

namespace tramora {

// The central takes a package the moment its marker lands, so two things must never happen: a
// marker landing beside a ZIP that is not whole, and a package's marker landing twice.
//
// A marker store that was never confirmed (the reply timed out, the link dropped, the program
// was killed) may still complete on the server long after the client gave up. From the moment
// a marker store begins, therefore, the ZIP on the server is not written again, and the marker
// is not sent again, until that marker is known to have landed or known never to land:
//  - the marker is there with its size: it landed; the package is delivered;
//  - the ZIP is gone: the central took the package, marker and all; delivered;
//  - neither, within markerLandingSeconds of the marker store's start: it may still land; the
//    package is held, and a later pass looks again;
//  - neither, after that time: it never landed (a central that took it would have taken the
//    ZIP too). The marker alone goes again when the whole ZIP is still there; otherwise the
//    ZIP goes again from its first byte, never resumed.
// A worker that sees its marker store fail before the marker's last byte left it records that
// no marker was started: the server cannot hold it whole, so nothing can land.
//
// Before any marker store began, the ZIP is written freely. A ZIP and a marker of the package's
// sizes on the server prove nothing by themselves (a run whose record was lost, files of another
// office): only the journal of deliveries, which holds every package the central confirmed,
// tells that the package is delivered. Without its record the package goes whole. A copy of our
// own ZIP on the server (the upload journal says a ZIP store was started) is followed by the marker
// alone when whole, and is resumed from the size the server holds when shorter, unless a marker
// store was ever tried for the package; any other copy is replaced from the first byte, since
// nothing proves its bytes are the package's. The whole size is checked before the marker goes.
UploadPlan UploadPlan::decide(const Facts &facts)
{
    using Stage = UploadJournal::Stage;
    const UploadJournal &journal = facts.journal;
    const bool zipWhole = facts.remoteZip == facts.localZip;
    const bool markerWhole = facts.remoteMarker == facts.localMarker;

    switch (journal.stage) {
    case Stage::Delivered:
        return {Action::Delivered, 0};
    case Stage::Marker:
        if (markerWhole || facts.remoteZip < 0)
            return {Action::Delivered, 0};
        if (facts.secondsSinceMarker < facts.markerLandingSeconds)
            return {Action::Hold, 0};
        return zipWhole ? UploadPlan{Action::SendMarker, 0} : UploadPlan{Action::SendZip, 0};
    case Stage::Zip:
    case Stage::None:
        break;
    }
    // An earlier run delivered the package and was stopped before it could delete its files.
    if (zipWhole && markerWhole) {
        if (facts.deliveryRecorded)
            return {Action::Delivered, 0};
        return {Action::SendZip, 0};
    }
    if (journal.stage == Stage::Zip) {
        if (zipWhole)
            return {Action::SendMarker, 0};
        if (!journal.markerTried && facts.remoteZip > 0 && facts.remoteZip < facts.localZip)
            return {Action::SendZip, facts.remoteZip};
    }
    return {Action::SendZip, 0};
}

} // namespace tramora
