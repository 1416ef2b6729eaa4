#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace tramora {

class SqlConnection;

// One member of a package: the name it stands under inside the package, and the name the
// office gave the file it dropped.
struct MemberName
{
    QString inPackage;
    QString original;

    friend bool operator==(const MemberName &, const MemberName &) = default;
};

// The office's own names of the files of packages that wait for their delivery. Kept in the
// store from the moment a package is complete until its delivery is recorded, which takes them
// over in the same transaction; a package that leaves the office's folders any other way has
// its names forgotten.
class OriginalNames final
{
public:
    explicit OriginalNames(SqlConnection &connection);

    // Keeps the names of the package's members in a transaction of its own, in place of any
    // kept for it before. Failures of the store raise DataLayerError.
    void keep(const QString &packageName, const QList<MemberName> &members);
    // The kept names of the package's members, by their names inside it.
    QHash<QString, QString> of(const QString &packageName) const;
    void forget(const QString &packageName);
    // The packages whose names are kept.
    QList<QString> packages() const;

    // The form in which names and the search are compared: whatever the case of its letters,
    // accented ones too, and however its accents were composed.
    static QString searchable(const QString &name);

private:
    SqlConnection &m_connection;
};

} // namespace tramora
