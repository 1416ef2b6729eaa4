/*
 * Reads, stores and erases one text value per key in the Preferencias table, each call a single
 * statement with no transaction of its own.
 */
#include "store/Preferencias.h"

#include "store/SqlConnection.h"

namespace tramora {

Preferencias::Preferencias(SqlConnection &connection)
    : m_connection(connection)
{ }

std::optional<QString> Preferencias::value(const QString &key) const
{
    SqlStatement query(m_connection,
                       QStringLiteral("SELECT Valor FROM Preferencias WHERE Chave = ?"));
    query.bind(1, key);
    // No row means the key was never stored, while a stored NULL returns an optional holding a
    // null string.
    if (!query.step())
        return std::nullopt;
    return query.text(0);
}

void Preferencias::setValue(const QString &key, const QString &value)
{
    // OR REPLACE swaps out the row of an existing key, so each key keeps one value.
    SqlStatement upsert(m_connection,
                        QStringLiteral("INSERT OR REPLACE INTO Preferencias "
                                       "(Chave, Valor) VALUES (?, ?)"));
    upsert.bind(1, key).bind(2, value);
    upsert.step();
}

void Preferencias::remove(const QString &key)
{
    SqlStatement erase(m_connection, QStringLiteral("DELETE FROM Preferencias WHERE Chave = ?"));
    erase.bind(1, key);
    erase.step();
}

} // namespace tramora
