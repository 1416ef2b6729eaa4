#pragma once

#include "transmission/UploadJournal.h"

#include <QtGlobal>

namespace tramora {

// What a worker does with a package, decided from what this office wrote before (the journal)
// and what the server holds now, asked on a fresh connection before anything is written.
struct UploadPlan
{
    enum class Action {
        Delivered, // the central has it: nothing is written, the package goes from the office
        Hold, // a marker may still land: nothing is written, the package waits for a later pass
        SendMarker, // the server holds our whole ZIP: only the marker goes
        SendZip, // the ZIP goes from zipOffset on, then the marker
    };

    Action action = Action::SendZip;
    qint64 zipOffset = 0;

    struct Facts
    {
        UploadJournal journal;
        qint64 localZip = 0;
        qint64 localMarker = 0;
        qint64 remoteZip = -1; // -1: the server has no such file
        qint64 remoteMarker = -1;
        // Since the unconfirmed marker store began.
        qint64 secondsSinceMarker = 0;
        int markerLandingSeconds = 0;
        // The journal of deliveries holds the package's name.
        bool deliveryRecorded = false;
    };

    static UploadPlan decide(const Facts &facts);
};

} // namespace tramora
