#pragma once

#include "transmission/ActivityStatus.h"

#include <QIcon>

namespace tramora {

// The tray's picture of a state: a disc in the state's colour with its sign (an arrow while
// sending, a tick when waiting for files, a folder when waiting for a drop folder, an
// hourglass when waiting for the central, two bars when paused, a cross when stopped, a mark
// when a failure holds the run).
QIcon trayPicture(ActivityStatus::State state);

} // namespace tramora
