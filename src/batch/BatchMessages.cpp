/*
 * Builds the batch run's history texts in Portuguese. Each is a fixed text whose lines are joined
 * by CR LF, the core's line break, and some are filled with a file or folder name.
 */
#include "batch/BatchMessages.h"

#include "validation/ValidationState.h"

namespace tramora::batchmsg {

namespace {

// One shared break for every message, so all of them carry the same CR LF pair.
const QString crlf = QStringLiteral("\r\n");

} // namespace

QString structureFailure()
{
    return QStringLiteral("Falha na extrutura do arquivo .XML, Verifique !") + crlf
        + QStringLiteral(" Vide Manual OLU ");
}

QString p7sNoLongerAllowed()
{
    return QStringLiteral("Falha no Arquivo \"PDF\", Apartir da versão \"2.0\" não e mais "
                          "permitido o envio de pdf com a extenão .p7s, junto com o .xml(OLU)")
        + crlf + QStringLiteral(" Verifique ! Vide Manual OLU ");
}

QString documentCheckFailed()
{
    return QStringLiteral("Falha no Arquivo \"PDF\" ocorreu um erro na verificação do .pdf junto "
                          "com o .xml(OLU)")
        + crlf + QStringLiteral(" Verifique ! Vide Manual OLU ");
}

QString attachmentsRefused(const ValidationState &state)
{
    // Pairs each release flag with the name shown for it; the array's order is the order in which
    // refused names are listed.
    const std::pair<bool, const char *> flags[] = {
        {state.vLiberaEnvioPDF, "PDF"},   {state.vLiberaEnvioCrc, "Crc"},
        {state.vLiberaEnvioSirc, "Sirc"}, {state.vLiberaEnvioSinter, "Sinter"},
        {state.vLiberaEnvioCori, "Cori"}, {state.vLiberaEnvioCPI, "CPI"},
        {state.vLiberaEnvioMlri, "MLRI"}, {state.vLiberaEnvioIbge, "Ibge"},
    };
    QString text = QStringLiteral("Falha nos Anexos do XMl da \"OLU\" ");
    // Each flag that is false adds one line with its name. For example, with only Crc and Ibge
    // false, the text is the heading, then Crc, then Ibge, then the closing lines; with every flag
    // true, the heading runs straight into the closing lines.
    for (const auto &[released, name] : flags) {
        if (!released)
            text += crlf + QLatin1String(name);
    }
    return text + crlf + QStringLiteral("Verifique !") + crlf + QStringLiteral(" Vide Manual OLU ");
}

QString packingFailed()
{
    // The list of file kinds is set between double quotes built from QLatin1Char.
    return QStringLiteral("Erro ao Compactar os Arquivos ") + QLatin1Char('"')
        + QStringLiteral("XML / P7S / PDF / CRC / SIRC / SINTER/ CORI / CPI / MLRI ")
        + QLatin1Char('"') + crlf
        + QStringLiteral("Verifique com o so TI: provavelmente a pasta onde e gravado os arquivo "
                         "para envio esta com bloqueio de gravacao")
        + crlf + QStringLiteral("verifique");
}

QString indexFolderAway()
{
    // The %1 is returned unreplaced, to be filled with the folder.
    return QStringLiteral("A pasta dos arquivos XML (%1) não está acessível: nenhum arquivo será "
                          "validado até que ela volte.")
        + crlf
        + QStringLiteral("Verifique se a pasta existe e se a conexão com o servidor de arquivos "
                         "está ativa.");
}

QString documentFolderAway()
{
    // Same form as indexFolderAway, with %1 also returned unreplaced.
    return QStringLiteral("A pasta dos arquivos PDF (%1) não está acessível: nenhum arquivo será "
                          "validado até que ela volte, para que nenhum ato seja julgado sem o "
                          "seu documento.")
        + crlf
        + QStringLiteral("Verifique se a pasta existe e se a conexão com o servidor de arquivos "
                         "está ativa.");
}

QString notARegularFile(const QString &name)
{
    // The name is put in with arg before the break and the closing line are appended.
    return QStringLiteral("\"%1\" não é um arquivo comum (é uma pasta, um atalho sem destino ou "
                          "um arquivo especial) e não será validado.")
               .arg(name)
        + crlf + QStringLiteral("Retire-o da pasta dos arquivos XML.");
}

// The name arrives in its Latin-1 reading, as DropFolderListing keeps undecodable names, so the
// office sees something close to the name on disk.
QString undecodableName(const QString &latin1Name)
{
    return QStringLiteral("O nome do arquivo \"%1\" tem caracteres que não puderam ser lidos e o "
                          "arquivo não será validado.")
               .arg(latin1Name)
        + crlf
        + QStringLiteral("Grave-o novamente com um nome sem acentos ou com a codificação UTF-8.");
}

// The two-argument arg fills %1 and %2 in one pass, so a file name that itself holds %2 is not
// filled again with the folder.
QString refusedFolderClosed(const QString &Arquivo, const QString &folder)
{
    return QStringLiteral("O arquivo %1 foi recusado, mas a pasta Recusado (%2) não aceita "
                          "gravação; o arquivo e o seu documento continuam nas pastas de origem.")
               .arg(Arquivo, folder)
        + crlf + QStringLiteral("Verifique as permissões e o espaço livre da pasta Recusado.");
}

QString workspaceDiskFull(const QString &folder)
{
    // Filled with the folder alone; the rest tells the office that the source files stay
    // untouched.
    return QStringLiteral("O disco da pasta de trabalho (%1) está cheio: nenhum pacote pode ser "
                          "preparado. Os arquivos do cartório continuam intactos nas pastas de "
                          "origem e seguem para envio sozinhos assim que houver espaço.")
               .arg(folder)
        + crlf + QStringLiteral("Libere espaço no disco.");
}

QString preparedFolderClosed(const QString &folder)
{
    return QStringLiteral("A pasta Preparados (%1) não aceita gravação: os pacotes prontos "
                          "aguardam na pasta Temp e seguem para envio assim que ela aceitar "
                          "arquivos.")
               .arg(folder)
        + crlf + QStringLiteral("Verifique as permissões e o espaço livre da pasta Preparados.");
}

} // namespace tramora::batchmsg
