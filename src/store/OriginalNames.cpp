/*
 * Stores, per package, each member's name inside it against the office's original name in
 * PacotesNomesOriginais. keep swaps a package's rows in one transaction by deleting them and
 * inserting the new list, and of and packages read them back.
 */
#include "store/OriginalNames.h"

#include "store/SqlConnection.h"

namespace tramora {

OriginalNames::OriginalNames(SqlConnection &connection)
    : m_connection(connection)
{ }

void OriginalNames::keep(const QString &packageName, const QList<MemberName> &members)
{
    // Because this goes through executeBatch, any shared transaction on the connection commits
    // first, so it is never joined.
    m_connection.executeBatch(QStringLiteral("BEGIN IMMEDIATE;"));
    try {
        // Deleting inside the transaction means a failed insert leaves the earlier names in place.
        forget(packageName);
        SqlStatement insert(m_connection,
                            QStringLiteral("INSERT INTO PacotesNomesOriginais (NomePacote, "
                                           "NomeArquivo, NomeOriginal) VALUES (?, ?, ?)"));
        // A member name repeated in the list breaks the (NomePacote, NomeArquivo) key, so the
        // whole keep fails and rolls back.
        for (const MemberName &member : members) {
            insert.reset();
            insert.bind(1, packageName).bind(2, member.inPackage).bind(3, member.original);
            insert.step();
        }
        m_connection.executeBatch(QStringLiteral("COMMIT;"));
    } catch (...) {
        m_connection.rollbackOpenTransaction();
        throw;
    }
}

QHash<QString, QString> OriginalNames::of(const QString &packageName) const
{
    QHash<QString, QString> names;
    SqlStatement query(m_connection,
                       QStringLiteral("SELECT NomeArquivo, NomeOriginal FROM "
                                      "PacotesNomesOriginais WHERE NomePacote = ?"));
    query.bind(1, packageName);
    while (query.step())
        names.insert(query.text(0), query.text(1));
    return names;
}

void OriginalNames::forget(const QString &packageName)
{
    SqlStatement remove(m_connection,
                        QStringLiteral("DELETE FROM PacotesNomesOriginais WHERE NomePacote = ?"));
    remove.bind(1, packageName);
    remove.step();
}

QList<QString> OriginalNames::packages() const
{
    QList<QString> names;
    SqlStatement query(m_connection,
                       QStringLiteral("SELECT DISTINCT NomePacote FROM PacotesNomesOriginais "
                                      "ORDER BY NomePacote"));
    while (query.step())
        names.push_back(query.text(0));
    return names;
}

QString OriginalNames::searchable(const QString &name)
{
    // A precomposed É and an E followed by a combining accent both come out as é.
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

} // namespace tramora
