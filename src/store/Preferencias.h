#pragma once

#include <QString>

#include <optional>

namespace tramora {

class SqlConnection;

// The office's small choices that outlive a restart (a pause of the sending, the answer about
// closing to the tray), one text value per key, beside the parameters record.
class Preferencias final
{
public:
    explicit Preferencias(SqlConnection &connection);

    // Empty when the key was never stored. Failures of the store raise DataLayerError.
    std::optional<QString> value(const QString &key) const;
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);

private:
    SqlConnection &m_connection;
};

} // namespace tramora
