#pragma once

#include <QString>

namespace tramora {

// A history entry that file work done away from the history asks the caller to file.
struct RecoveryNote
{
    QString file;
    QString message;
};

} // namespace tramora
