/*
 * Turns Qt paths into the wide form that Windows calls take, and Windows error codes into text.
 */
#include "platform/windows/WidePath.h"

#include <QDir>

#include <windows.h>

namespace tramora {

namespace {

constexpr qsizetype shortPathLimit = MAX_PATH - 12; // room for a name the system appends

} // namespace

std::wstring widePath(const QString &path)
{
    QString native = QDir::toNativeSeparators(path);
    if (native.size() >= shortPathLimit && !native.startsWith(QLatin1String("\\\\?\\"))) {
        const QString full = QDir::toNativeSeparators(QDir::cleanPath(QDir(path).absolutePath()));
        native = full.startsWith(QLatin1String("\\\\"))
            ? QLatin1String("\\\\?\\UNC\\") + full.mid(2)
            : QLatin1String("\\\\?\\") + full;
    }
    return native.toStdWString();
}

QString windowsErrorText(unsigned long code)
{
    return qt_error_string(int(code));
}

} // namespace tramora
