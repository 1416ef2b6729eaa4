#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace tramora {

class SqlConnection;

// One prepared statement. Values are always bound, never spliced into the SQL text.
class SqlStatement final
{
public:
    SqlStatement(SqlConnection &connection, const QString &sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // Positions start at 1. A null QString or an empty optional binds SQL NULL.
    SqlStatement &bind(int position, const QString &value);
    SqlStatement &bind(int position, const std::optional<QString> &value);
    SqlStatement &bind(int position, qint64 value);
    SqlStatement &bindNull(int position);

    // True while a row is available; false once the statement is done.
    bool step();
    void reset();

    bool isNull(int column) const;
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    qint64 integer(int column) const;

private:
    void check(int rc) const;

    SqlConnection &m_connection;
    QString m_sql;
    sqlite3_stmt *m_statement = nullptr;
    bool m_stepped = false;
};

// Whoever keeps a transaction open across several of its own writes (the validation run's
// file sets). Any other write on the connection first asks it to commit, so that nothing
// else waits for that commit or could be undone with it.
class SharedTransactionOwner
{
public:
    // Commits now unless the write about to be made is the owner's own.
    virtual void commitBeforeOtherWrite() = 0;

protected:
    ~SharedTransactionOwner() = default;
};

// The thin layer over the encrypted SQLite library: open with or without a key, run a
// batch, prepare statements. Failures raise DataLayerError with the library's text.
class SqlConnection final
{
public:
    SqlConnection() = default;
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // Opens (creating when missing) the file; with a key the file is encrypted under it.
    // The first read happens here, so a wrong key or a foreign file fails at once.
    void open(const QString &path, const std::optional<QByteArray> &key);
    // Opens the file other has open, under the same key: a connection for another thread,
    // since a connection belongs to the thread that uses it.
    void openSameStoreAs(const SqlConnection &other);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs every statement of the text in order, stopping at the first failure.
    void executeBatch(const QString &sql);

    bool inTransaction() const;
    // The owner of the open shared transaction, or none.
    void setSharedTransactionOwner(SharedTransactionOwner *owner) { m_sharedOwner = owner; }
    // Called before anything that may write.
    void beforeWrite();
    // Rolls back a transaction left open by a failed batch; nothing when none is open.
    void rollbackOpenTransaction();

    // Rows changed since the connection opened; tells whether a transaction wrote anything.
    qint64 totalChanges() const;

    qint64 lastInsertRowId() const;
    sqlite3 *handle() const { return m_db; }
    QString lastErrorText() const;
    // What the office reads when the disk under Data is full.
    static QString diskFullText();
    // What the office reads for a failure with the library's (extended) result code; the
    // library's own text is kept only where it names a statement the store refused.
    static QString failureText(int code, const QString &libraryText = QString());
    // How long a write waits for another program that holds the store.
    static constexpr int busyTimeoutMs = 5000;
    // What the write-ahead log keeps on the disk once folded back into the file.
    static constexpr qint64 journalSizeLimit = 4 * 1024 * 1024;

private:
    friend class SqlStatement;
    // Statements are kept prepared once used: the history runs the same few statements for
    // every file, and preparing one cost as much as running it.
    sqlite3_stmt *takePrepared(const QString &sql);
    void keepPrepared(const QString &sql, sqlite3_stmt *statement);
    void forgetPrepared();

    sqlite3 *m_db = nullptr;
    QString m_path;
    std::optional<QByteArray> m_key;
    QHash<QString, sqlite3_stmt *> m_prepared;
    SharedTransactionOwner *m_sharedOwner = nullptr;
};

} // namespace tramora
