#pragma once

#include <QString>

namespace tramora {

// True when the file is a whole 64-bit x86 Windows program that starts on its own (windowed or
// console, not a library): its headers, section table, every section's bytes, and the symbols
// and signature it points to all lie inside the file, so a copy cut short anywhere is refused.
// Read byte by byte rather than through the system's headers, so that it runs, and is tested,
// on every platform.
bool isWholeX64WindowsProgram(const QString &path);

} // namespace tramora
