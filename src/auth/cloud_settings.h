#pragma once

#include <QProcessEnvironment>
#include <QString>

// The cloud account settings of this build (see cmake/cloud_settings.cmake). An empty project URL
// makes a build without cloud sign-in.
struct CloudSettings {
    QString projectUrl;    // without a trailing "/"
    QString anonKey;       // the cloud project's public anonymous API key
    QString accountOrigin; // the account website, such as "https://account.example.org"
    QString claudeWebUrl;  // Claude's web address, such as "https://claude.ai"

    // The build's values; TESSIL_CLOUD_URL and TESSIL_CLOUD_ANON_KEY, when set and not empty,
    // replace the project URL and key for development and tests.
    static CloudSettings fromBuild(const QProcessEnvironment& environment);

    // Raises a TextError when the project URL or key cannot be used: missing, or a URL that is
    // not https (plain http only on the loopback address).
    void check() const;

    QString seatBaseUrl() const { return projectUrl + QStringLiteral("/functions/v1/mcp"); }
};
