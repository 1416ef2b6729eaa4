#pragma once

#include <QString>

namespace tramora {

// The computer's name as the office's network knows it, and the name of the user running
// the program; empty when the system does not tell.
QString computerName();
QString userName();

} // namespace tramora
