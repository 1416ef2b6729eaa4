#pragma once

#include <QString>

namespace tramora {

// Starts the program at executable on its own, in its folder and without arguments, so that
// it outlives the one starting it. False when it could not be started.
bool startInPlace(const QString &executable);

} // namespace tramora
