#pragma once

#include <QString>

namespace tramora {

enum class ServiceVerdict { Proceed, EndApplication };

// The questions put to the central when the application starts online: the version it
// publishes (a newer one is downloaded and swapped in), whether it holds refused files of
// the office and whether the service is in maintenance. Each of these ends the application.
class ServiceStatus
{
public:
    virtual ~ServiceStatus() = default;

    // lVersion receives the published version, empty when it is unknown. The message window
    // has told the user why when the verdict ends the application. In automatic mode
    // (Processo) nobody may be there to answer a box.
    virtual ServiceVerdict checkAtStart(const QString &Cns, const QString &appVersion,
                                        bool Processo, QString &lVersion)
        = 0;
};

// Stands for a central that publishes the running version and finds nothing: for tests of
// everything else.
class NoServiceStatus final : public ServiceStatus
{
public:
    ServiceVerdict checkAtStart(const QString &, const QString &appVersion, bool,
                                QString &lVersion) override
    {
        lVersion = appVersion;
        return ServiceVerdict::Proceed;
    }
};

} // namespace tramora
