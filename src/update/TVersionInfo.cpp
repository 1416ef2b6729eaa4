/*
 * Keeps one shared TVersionInfo, created on first request from the executable path and the
 * embedded information held in a single static state. Changing the path or the information
 * releases the instance, so the next getInstance builds a fresh one from the current values. The
 * values come from what is compiled in, not from the file; the file only has to exist.
 */
#include "update/TVersionInfo.h"

#include "BuildVersion.h"
#include "common/CentralEndpoints.h"

#include <QFileInfo>

#include <memory>

namespace tramora {

namespace {

struct VersionInfoState
{
    std::unique_ptr<TVersionInfo> instance;
    QString appName;
    EmbeddedVersionInformation embedded = EmbeddedVersionInformation::ofThisBuild();
};

// A function-local static, built on first use, so the build's information is ready before any
// instance asks for it.
VersionInfoState &state()
{
    static VersionInfoState shared;
    return shared;
}

} // namespace

EmbeddedVersionInformation EmbeddedVersionInformation::ofThisBuild()
{
    const QString version = QStringLiteral(TRAMORA_VERSION_TEXT);
    EmbeddedVersionInformation information;
    information.strings = {
        {QStringLiteral("CompanyName"), QString()},
        {QStringLiteral("FileDescription"),
         QStringLiteral("Aplicativo de envio de documentos para OLU")},
        {QStringLiteral("FileVersion"), version},
        {QStringLiteral("InternalName"), QStringLiteral("tramora")},
        {QStringLiteral("LegalCopyright"), QString()},
        {QStringLiteral("LegalTradeMarks"), QString()},
        {QStringLiteral("OriginalFilename"), QStringLiteral("tramora")},
        {QStringLiteral("ProductName"), QStringLiteral("Tramora")},
        {QStringLiteral("ProductVersion"), version},
        {QStringLiteral("Comments"), QString()},
        {QStringLiteral("ReleaseDate"), QString()},
    };
    // The central's address compiled into this build; empty when the build has none.
    information.updateUrl = CentralEndpoints::compiledDefaults().httpsBase;
    return information;
}

TVersionInfo::TVersionInfo(const QString &executable)
    : m_carried(!executable.isEmpty() && QFileInfo(executable).isFile())
{
    if (!m_carried)
        return;
    const EmbeddedVersionInformation &embedded = state().embedded;
    for (const auto &[name, value] : embedded.strings) {
        const QString trimmed = value.trimmed();
        // Example: "CompanyName" is empty, so it is left out; values() lacks it and
        // getPropertyValue gives an empty string.
        if (!trimmed.isEmpty())
            m_values.insert(name, trimmed);
    }
    m_updateUrl = embedded.updateUrl.trimmed();
}

TVersionInfo *TVersionInfo::getInstance()
{
    VersionInfoState &shared = state();
    // Built lazily; the pointer stays valid until releaseInstance, SetAppName or
    // setEmbeddedInformation.
    if (!shared.instance)
        shared.instance.reset(new TVersionInfo(shared.appName));
    return shared.instance.get();
}

void TVersionInfo::releaseInstance()
{
    state().instance.reset();
}

void TVersionInfo::SetAppName(const QString &path)
{
    releaseInstance();
    state().appName = path;
}

QString TVersionInfo::appName()
{
    return state().appName;
}

void TVersionInfo::setEmbeddedInformation(const EmbeddedVersionInformation &information)
{
    releaseInstance();
    state().embedded = information;
}

QString TVersionInfo::getPropertyValue(const QString &name) const
{
    if (!m_carried)
        return {};
    // "updateURL" is not among the version strings and is answered from the separate address.
    if (name == QStringLiteral("updateURL"))
        return m_updateUrl;
    return m_values.value(name);
}

} // namespace tramora
