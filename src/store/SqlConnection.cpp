#include "store/SqlConnection.h"

#include "store/DataLayerError.h"

#include <sqlite3.h>

namespace tramora {

namespace {

// The cipher settings every store has been written with: the library's version-3 defaults
// (AES-256 with an SHA-1 HMAC per page, PBKDF2-HMAC-SHA1 with 64000 iterations, no plain
// header) and 4 KB pages, which make the store about three times faster than the 1 KB
// default. None of them is stored in the file, and newer library versions change their
// defaults, so each is set on every open before the first read; the algorithm settings are
// ignored by a library that knows no other algorithm.
constexpr const char *cipherSettings = "PRAGMA cipher_page_size = 4096;"
                                       "PRAGMA kdf_iter = 64000;"
                                       "PRAGMA cipher_use_hmac = ON;"
                                       "PRAGMA cipher_hmac_algorithm = HMAC_SHA1;"
                                       "PRAGMA cipher_kdf_algorithm = PBKDF2_HMAC_SHA1;"
                                       "PRAGMA cipher_plaintext_header_size = 0;";

} // namespace

SqlConnection::~SqlConnection()
{
    close();
}

void SqlConnection::open(const QString &path, const std::optional<QByteArray> &key)
{
    close();
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(
        file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
        const QString text = m_db ? lastErrorText() : failureText(rc);
        close();
        throw DataLayerError(text);
    }
    // Another program reading the store (a backup, an antivirus) holds it for a moment; the
    // write waits for it instead of failing at once.
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    try {
        if (key) {
            if (sqlite3_key(m_db, key->constData(), int(key->size())) != SQLITE_OK)
                throw DataLayerError(lastErrorText());
            executeBatch(QString::fromLatin1(cipherSettings));
        }
        executeBatch(QStringLiteral("SELECT count(*) FROM sqlite_master;"));
        // Set before anything is written, a new store gives the pages a clearing frees back
        // to the disk as it goes; an existing one keeps its mode until it is rebuilt
        // (History::releaseFreePages).
        executeBatch(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL;"));
        // A write-ahead log makes a commit durable with one sync of the log instead of a
        // rollback journal's four, equally safe and about three times faster; the log is folded
        // back into the file when the store closes.
        executeBatch(QStringLiteral("PRAGMA journal_mode = WAL;"));
        // A large write (a clearing, a rebuild) grows the log to its size; once folded back
        // into the file, the log is cut to this instead of keeping that size on the disk.
        executeBatch(QStringLiteral("PRAGMA journal_size_limit = %1;").arg(journalSizeLimit));
    } catch (...) {
        close();
        throw;
    }
    m_path = path;
    m_key = key;
}

void SqlConnection::openSameStoreAs(const SqlConnection &other)
{
    if (!other.isOpen())
        throw DataLayerError(QStringLiteral("A base de dados não está aberta."));
    open(other.m_path, other.m_key);
}

void SqlConnection::close()
{
    forgetPrepared();
    m_sharedOwner = nullptr;
    m_path.clear();
    m_key.reset();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

sqlite3_stmt *SqlConnection::takePrepared(const QString &sql)
{
    return m_prepared.take(sql);
}

void SqlConnection::keepPrepared(const QString &sql, sqlite3_stmt *statement)
{
    // One prepared before the store was opened again belongs to the old connection.
    if (sqlite3_db_handle(statement) != m_db) {
        sqlite3_finalize(statement);
        return;
    }
    // Reset at once: a statement left part-way through its rows would hold a read open.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // Statements built for one list of values (a page of ids) are not worth keeping.
    constexpr qsizetype most = 64;
    if (m_prepared.size() >= most || m_prepared.contains(sql)) {
        sqlite3_finalize(statement);
        return;
    }
    m_prepared.insert(sql, statement);
}

void SqlConnection::forgetPrepared()
{
    for (sqlite3_stmt *statement : std::as_const(m_prepared))
        sqlite3_finalize(statement);
    m_prepared.clear();
}

qint64 SqlConnection::totalChanges() const
{
    return m_db ? sqlite3_total_changes(m_db) : 0;
}

void SqlConnection::beforeWrite()
{
    if (m_sharedOwner)
        m_sharedOwner->commitBeforeOtherWrite();
}

void SqlConnection::executeBatch(const QString &sql)
{
    if (!m_db)
        throw DataLayerError(QStringLiteral("A base de dados não está aberta."));
    beforeWrite();
    char *message = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        sqlite3_free(message);
        throw DataLayerError(lastErrorText());
    }
}

bool SqlConnection::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

void SqlConnection::rollbackOpenTransaction()
{
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
}

qint64 SqlConnection::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

QString SqlConnection::lastErrorText() const
{
    if (!m_db)
        return QString();
    return failureText(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
}

// The office must learn what happened and what to do, not the library's English.
QString SqlConnection::failureText(int code, const QString &libraryText)
{
    const QString detail = QStringLiteral(" (código %1)").arg(code);
    switch (code & 0xff) {
    case SQLITE_FULL:
        return diskFullText();
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("A base de dados está em uso por outro programa e o histórico não "
                              "pôde ser gravado")
            + detail
            + QStringLiteral(".\r\nFeche o outro programa; nada foi perdido e a gravação é "
                             "tentada de novo sozinha.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("A base de dados da pasta Data não aceita gravação") + detail
            + QStringLiteral(".\r\nVerifique com o TI as permissões da pasta Data.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("O arquivo da base de dados da pasta Data não pôde ser aberto")
            + detail + QStringLiteral(".\r\nVerifique se a pasta Data existe e está acessível.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("O arquivo da base de dados da pasta Data está danificado ou não é "
                              "uma base desta estação")
            + detail + QStringLiteral(".\r\nVerifique com o suporte.");
    case SQLITE_IOERR:
        return QStringLiteral("Erro do disco ao ler ou gravar a base de dados da pasta Data")
            + detail + QStringLiteral(".\r\nVerifique o disco com o TI.");
    case SQLITE_NOMEM:
        return QStringLiteral("Falta memória para usar a base de dados") + detail
            + QStringLiteral(".\r\nFeche outros programas.");
    default:
        // A statement the store refused: what the library says helps the support.
        return QStringLiteral("Falha na base de dados") + detail
            + (libraryText.isEmpty() ? QString() : QStringLiteral(": ") + libraryText)
            + QStringLiteral(".\r\nVerifique com o suporte.");
    }
}

QString SqlConnection::diskFullText()
{
    return QStringLiteral("O disco onde fica a pasta Data está cheio e o histórico não pôde ser "
                          "gravado.\r\nLibere espaço nesse disco: até lá nenhum arquivo é "
                          "validado e todos ficam onde estão.");
}

SqlStatement::SqlStatement(SqlConnection &connection, const QString &sql)
    : m_connection(connection)
    , m_sql(sql)
{
    if (!connection.handle())
        throw DataLayerError(QStringLiteral("A base de dados não está aberta."));
    m_statement = connection.takePrepared(sql);
    if (m_statement)
        return;
    const QByteArray text = sql.toUtf8();
    check(sqlite3_prepare_v2(connection.handle(), text.constData(), int(text.size()), &m_statement,
                             nullptr));
}

SqlStatement::~SqlStatement()
{
    if (m_statement)
        m_connection.keepPrepared(m_sql, m_statement);
}

SqlStatement &SqlStatement::bind(int position, const QString &value)
{
    if (value.isNull())
        return bindNull(position);
    const QByteArray text = value.toUtf8();
    check(sqlite3_bind_text(m_statement, position, text.constData(), int(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
}

SqlStatement &SqlStatement::bind(int position, const std::optional<QString> &value)
{
    return value ? bind(position, *value) : bindNull(position);
}

SqlStatement &SqlStatement::bind(int position, qint64 value)
{
    check(sqlite3_bind_int64(m_statement, position, value));
    return *this;
}

SqlStatement &SqlStatement::bindNull(int position)
{
    check(sqlite3_bind_null(m_statement, position));
    return *this;
}

bool SqlStatement::step()
{
    // Transaction control counts as reading; only real writes make the shared one commit.
    if (!m_stepped && !sqlite3_stmt_readonly(m_statement))
        m_connection.beforeWrite();
    m_stepped = true;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    check(rc);
    return false;
}

void SqlStatement::reset()
{
    m_stepped = false;
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool SqlStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString SqlStatement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!data)
        return QString();
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

std::optional<QString> SqlStatement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

qint64 SqlStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

void SqlStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw DataLayerError(m_connection.lastErrorText());
}

} // namespace tramora
