#pragma once

#include <QString>

namespace tramora {

// The argument under which the program prints its version and ends, touching nothing: the
// update starts a downloaded program so before letting it replace the running one.
const char *versionArgument();

// True when the command line asks only for the version.
bool asksForVersion(int argc, const char *const *argv);

// Prints the running build's version on the standard output; the program's exit code.
int printVersion();

// True when program, started with the version argument, ends by itself within timeoutMs,
// normally and with code 0, after printing version (blanks and line breaks around either
// aside). A program cut short, of another kind or of another version does not.
bool printsVersion(const QString &program, const QString &version, int timeoutMs);

} // namespace tramora
