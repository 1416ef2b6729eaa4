#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace tramora {

// The version information an executable of this build carries: its version strings and
// the central's HTTPS base address, both compiled in.
struct EmbeddedVersionInformation
{
    QList<QPair<QString, QString>> strings; // name, value
    QString updateUrl;

    static EmbeddedVersionInformation ofThisBuild();
};

// The version information of one executable, one instance at a time. An executable carries
// the information when it exists; a build made without a base address carries an empty one,
// and then nothing asks the central.
class TVersionInfo final
{
public:
    static TVersionInfo *getInstance();
    static void releaseInstance();
    // Releases the instance; the next one reads the executable at path.
    static void SetAppName(const QString &path);
    static QString appName();
    // Stands for the information compiled into executables, so tests can point them at a
    // central of their own.
    static void setEmbeddedInformation(const EmbeddedVersionInformation &information);

    // "updateURL" gives the central's base address, other names their version string;
    // empty when the executable carries no information.
    QString getPropertyValue(const QString &name) const;
    // The version strings carried, trimmed, empty ones left out.
    const QMap<QString, QString> &values() const { return m_values; }

    TVersionInfo(const TVersionInfo &) = delete;
    TVersionInfo &operator=(const TVersionInfo &) = delete;

private:
    explicit TVersionInfo(const QString &executable);

    bool m_carried = false;
    QMap<QString, QString> m_values;
    QString m_updateUrl;
};

} // namespace tramora
