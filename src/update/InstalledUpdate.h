#pragma once

#include <QString>

namespace tramora {

class Preferencias;

// The version an update put in place, when this start is the first to run it; empty on every
// other start. The office is told once: the version told is kept in the store.
QString installedUpdateToAnnounce(const QString &journalFile, const QString &runningVersion,
                                  Preferencias &store);

} // namespace tramora
