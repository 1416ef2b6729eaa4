#include "store/SchemaScript.h"

#include "store/SqlConnection.h"

#include <QString>

namespace tramora {

namespace {

constexpr const char *createTables = R"sql(
-- Cria Tabela Parametros
CREATE TABLE IF NOT EXISTS Parametros (
    Id          INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    CaminhoPdf  VARCHAR(253),
    CaminhoXml  VARCHAR(253),
    Cns         VARCHAR(20),
    Homolog     NCHAR(1),
    Processo    BOOLEAN,
    QuantUpLoad INTEGER,
    Host        VARCHAR(50),
    Porta       VARCHAR(50),
    Usuario     VARCHAR(50),
    Senha       VARCHAR(50),
    Tipo        VARCHAR(50)
);

-- Cria a Tabela Arquivos
CREATE TABLE IF NOT EXISTS Arquivos (
    Id          INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    DataEnvio   DATETIME,
    NomeArquivo VARCHAR(253),
    StatusEnvio VARCHAR(1),
    Erro        VARCHAR(2000)
);

-- Cria a Tabela Enviados: um registro por pacote entregue, nunca apagado com o historico
CREATE TABLE IF NOT EXISTS Enviados (
    Id              INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    NomePacote      VARCHAR(253) NOT NULL UNIQUE,
    NomeMarcador    VARCHAR(253),
    Versao          VARCHAR(20),
    PastaServidor   VARCHAR(253),
    TamanhoServidor INTEGER,
    InicioEnvio     DATETIME,
    FimEnvio        DATETIME,
    Tentativas      INTEGER
);

-- Cria a Tabela EnviadosArquivos: os arquivos que cada pacote entregue levou
CREATE TABLE IF NOT EXISTS EnviadosArquivos (
    Id          INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    EnviadoId   INTEGER NOT NULL REFERENCES Enviados (Id),
    NomeArquivo VARCHAR(253) NOT NULL,
    Tamanho     INTEGER,
    Indice      BOOLEAN NOT NULL,
    NomeOriginal VARCHAR(253),
    NomeBusca   TEXT NOT NULL DEFAULT ''
);

-- Cria a Tabela PacotesNomesOriginais: o nome que a serventia deu a cada arquivo de um pacote
-- que ainda espera a entrega
CREATE TABLE IF NOT EXISTS PacotesNomesOriginais (
    NomePacote   VARCHAR(253) NOT NULL,
    NomeArquivo  VARCHAR(253) NOT NULL,
    NomeOriginal VARCHAR(253) NOT NULL,
    PRIMARY KEY (NomePacote, NomeArquivo)
);

-- Cria a Tabela LgpdTipoInforcacao
CREATE TABLE IF NOT EXISTS LgpdTipoInforcacao (
    Id             INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    TipoInforcacao VARCHAR(200)
);

-- Cria a Tabela Preferencias
CREATE TABLE IF NOT EXISTS Preferencias (
    Chave VARCHAR(50) PRIMARY KEY NOT NULL,
    Valor TEXT
);
)sql";

// The copy runs inside one transaction: killed half-way, the old table is still whole on the
// next start instead of sitting in the temporary table under a new, empty history.
constexpr const char *rebuildHistory = R"sql(
-- ---------------------- destrois e cria Tableas ----------------------
PRAGMA foreign_keys = 0;
BEGIN;
CREATE TABLE sqlitestudio_temp_table AS SELECT * FROM Arquivos;
DROP TABLE Arquivos;
CREATE TABLE Arquivos (
    Id          INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
    DataEnvio   DATETIME,
    NomeArquivo VARCHAR (253),
    StatusEnvio VARCHAR (1),
    Erro        TEXT
);
INSERT INTO Arquivos (Id, DataEnvio, NomeArquivo, StatusEnvio, Erro)
    SELECT Id, DataEnvio, NomeArquivo, StatusEnvio, Erro FROM sqlitestudio_temp_table;
DROP TABLE sqlitestudio_temp_table;
COMMIT;
)sql";

// The history is found by file name on every message and by date in the history tab, whose
// list reads the row numbers of a period in row order from the narrow (Id, DataEnvio) index
// instead of sorting them or reading the whole records; the rebuild drops these indexes.
constexpr const char *indexHistory = R"sql(
CREATE INDEX IF NOT EXISTS ArquivosNomeArquivo ON Arquivos (NomeArquivo);
CREATE INDEX IF NOT EXISTS ArquivosDataEnvio ON Arquivos (DataEnvio);
CREATE INDEX IF NOT EXISTS ArquivosIdDataEnvio ON Arquivos (Id, DataEnvio);
)sql";

// The journal of deliveries is read by the day its upload ended (a month among millions), and
// its index files are searched by a part of their names (the office's, folded, and the
// package's) within such a period: the date index bounds the period, the files' index answers the
// search for each delivery without reading the files' rows, and the package name's own unique
// index answers whether a name was used.
constexpr const char *indexDeliveries = R"sql(
CREATE INDEX IF NOT EXISTS EnviadosFimEnvio ON Enviados (FimEnvio);
CREATE INDEX IF NOT EXISTS EnviadosArquivosBusca
    ON EnviadosArquivos (EnviadoId, Indice, NomeBusca, NomeArquivo);
)sql";

// A journal of deliveries made before the files kept the office's names: its files take the
// new columns, empty, and are found by their package names as before.
constexpr const char *addOfficeNames = R"sql(
ALTER TABLE EnviadosArquivos ADD COLUMN NomeOriginal VARCHAR(253);
ALTER TABLE EnviadosArquivos ADD COLUMN NomeBusca TEXT NOT NULL DEFAULT '';
DROP INDEX IF EXISTS EnviadosArquivosEnviado;
)sql";

bool deliveredFilesLackOfficeNames(SqlConnection &connection)
{
    SqlStatement columns(connection, QStringLiteral("PRAGMA table_info(EnviadosArquivos)"));
    bool exists = false;
    while (columns.step()) {
        exists = true;
        if (columns.text(1).compare(QLatin1String("NomeBusca"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return exists;
}

// True when Arquivos is missing (a new file, which the script creates with the old column)
// or its message column is not TEXT yet.
bool historyNeedsRebuild(SqlConnection &connection)
{
    SqlStatement columns(connection, QStringLiteral("PRAGMA table_info(Arquivos)"));
    while (columns.step()) {
        if (columns.text(1).compare(QLatin1String("Erro"), Qt::CaseInsensitive) == 0)
            return columns.text(2).trimmed().compare(QLatin1String("TEXT"), Qt::CaseInsensitive)
                != 0;
    }
    return true;
}

} // namespace

void runSchemaScript(SqlConnection &connection)
{
    QString script = QString::fromUtf8(createTables);
    if (historyNeedsRebuild(connection))
        script += QString::fromUtf8(rebuildHistory);
    script += QString::fromUtf8(indexHistory);
    if (deliveredFilesLackOfficeNames(connection))
        script += QString::fromUtf8(addOfficeNames);
    script += QString::fromUtf8(indexDeliveries);
    try {
        connection.executeBatch(script);
    } catch (...) {
        connection.rollbackOpenTransaction();
        throw;
    }
}

} // namespace tramora
