/*
 * Builds the run's settings once: it starts from the built-in values and replaces each one whose
 * environment variable is set and valid. The result lives in a function-local static returned by
 * mutable reference, so later reads see any replacement.
 */
#include "app_config.h"

#include <QtGlobal>

namespace {

// A variable that is set but empty still replaces the value with empty text.
void overrideText(const char *name, QString &value)
{
    if (qEnvironmentVariableIsSet(name))
        value = qEnvironmentVariable(name);
}

template <typename Int>
void overrideNumber(const char *name, Int &value)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    // Unparsable or negative values leave the built-in value in place.
    if (ok && v >= 0)
        value = Int(v);
}

} // namespace

AppConfig AppConfig::fromEnvironment()
{
    AppConfig c;
    overrideText("MORVATEK_SERVER_PUBLIC", c.serverPublicAddress);
    overrideText("MORVATEK_SERVER_LAN", c.serverLanAddress);
    overrideNumber("MORVATEK_PORT", c.port);
    overrideText("MORVATEK_WEBSITE", c.webSite);
    overrideText("MORVATEK_PUBLIC_IP_URL", c.publicIpUrl);
    overrideNumber("MORVATEK_PUBLIC_IP_ATTEMPTS", c.publicIpAttempts);
    if (qEnvironmentVariableIsSet("MORVATEK_TLS"))
        c.useTls = qEnvironmentVariableIntValue("MORVATEK_TLS") != 0;
    overrideText("MORVATEK_TLS_CA", c.tlsCaFile);
    overrideText("MORVATEK_UPDATE_PUBLISHER", c.updatePublisher);
    return c;
}

AppConfig &appConfig()
{
    static AppConfig config = AppConfig::fromEnvironment();
    return config;
}
