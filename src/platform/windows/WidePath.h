#pragma once

#include <QString>

#include <string>

namespace tramora {

// A path as the wide Windows calls take it: backslashes, and the long-path prefix for a
// full path long enough to need it, so deep office shares still open.
std::wstring widePath(const QString &path);

// The text of a Windows error code, in the system's language.
QString windowsErrorText(unsigned long code);

} // namespace tramora
