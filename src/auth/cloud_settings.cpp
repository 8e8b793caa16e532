/*
 * Assembles the cloud settings from values compiled in as macros, letting the environment replace
 * the project URL and key, and checks those two before use. Building the settings never fails on a
 * missing value; only check() raises, so callers run it before they make a client.
 */
#include "auth/cloud_settings.h"

#include "base/errors.h"

#include <QHostAddress>
#include <QUrl>

// Set by tessil_cloud_settings() in cmake/cloud_settings.cmake; a target without them is a build
// without cloud sign-in.
#ifndef TESSIL_BUILD_CLOUD_URL
#define TESSIL_BUILD_CLOUD_URL ""
#endif
#ifndef TESSIL_BUILD_CLOUD_ANON_KEY
#define TESSIL_BUILD_CLOUD_ANON_KEY ""
#endif
#ifndef TESSIL_BUILD_ACCOUNT_ORIGIN
#define TESSIL_BUILD_ACCOUNT_ORIGIN ""
#endif
#ifndef TESSIL_BUILD_CLAUDE_WEB_URL
#define TESSIL_BUILD_CLAUDE_WEB_URL ""
#endif

namespace {
// The value is trimmed first, so a variable holding only spaces counts as unset and the built
// value is used.
QString overridden(const QProcessEnvironment& environment, const QString& name, const char* built) {
    const QString value = environment.value(name).trimmed();
    return value.isEmpty() ? QString::fromUtf8(built) : value;
}

// Paths that begin with "/" are appended to the project URL, so a slash left here would be
// doubled. All of them go: "host//" becomes "host".
QString withoutTrailingSlashes(QString url) {
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

bool onLoopback(const QUrl& url) {
    return url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
}
} // namespace

CloudSettings CloudSettings::fromBuild(const QProcessEnvironment& environment) {
    return CloudSettings{
        withoutTrailingSlashes(
            overridden(environment, QStringLiteral("TESSIL_CLOUD_URL"), TESSIL_BUILD_CLOUD_URL)),
        overridden(environment, QStringLiteral("TESSIL_CLOUD_ANON_KEY"),
                   TESSIL_BUILD_CLOUD_ANON_KEY),
        withoutTrailingSlashes(QString::fromUtf8(TESSIL_BUILD_ACCOUNT_ORIGIN)),
        withoutTrailingSlashes(QString::fromUtf8(TESSIL_BUILD_CLAUDE_WEB_URL))};
}

void CloudSettings::check() const {
    if (projectUrl.isEmpty())
        throw TextError(QStringLiteral("this build has no cloud project URL"));
    // Strict mode reports a malformed URL as invalid, where the default mode would try to repair
    // it.
    const QUrl url(projectUrl, QUrl::StrictMode);
    const bool secure = url.scheme() == QLatin1String("https") ||
                        (url.scheme() == QLatin1String("http") && onLoopback(url));
    if (!url.isValid() || url.host().isEmpty() || !secure)
        throw TextError(
            QStringLiteral("the cloud project URL is not an https address: %1").arg(projectUrl));
    if (anonKey.isEmpty())
        throw TextError(QStringLiteral("this build has no cloud API key"));
}
