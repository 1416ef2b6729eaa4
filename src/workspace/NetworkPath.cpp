/*
 * A folder counts as remote when it starts with a UNC prefix in either slash style, or when the
 * platform's drive check says so. networkPathRefusalMessage gives the text shown before start-up
 * quits for that reason.
 */
#include "workspace/NetworkPath.h"

#include "platform/NetworkDrive.h"

namespace tramora {

bool isNetworkPath(const QString &applicationFolder)
{
    // Qt gives a UNC path with forward slashes ("//Servidor/eOlu").
    if (applicationFolder.startsWith(QLatin1String("\\\\"))
        || applicationFolder.startsWith(QLatin1String("//")))
        return true;
    // Reached only for paths without a UNC prefix, such as a drive letter.
    return isOnNetworkDrive(applicationFolder);
}

QString networkPathRefusalMessage()
{
    return QStringLiteral("O Aplicativo de Envio eOlu esta sendo Executado por Atalho:\r\n"
                          "Exemplo:  \"\\\\Servidor\\eOlu\\eOlu.exe\"\r\n"
                          "Isso não é permitido, por motivos de Segurança de Rede!");
}

} // namespace tramora
