#pragma once

#include <QString>
#include <optional>

// The application's version text, or none when it cannot be read.
std::optional<QString> bundleVersion();
// The version named in an application bundle's Info.plist text, or none.
std::optional<QString> versionInInfoPlist(const QString& plist);
