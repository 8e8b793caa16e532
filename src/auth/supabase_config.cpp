#include "auth/supabase_config.h"

#include "auth/supabase_auth_port.h"
#include "platform/app_log.h"
#include "worker/seat_client.h"

#include <QDebug>

std::shared_ptr<AuthClient> SupabaseConfig::initialize(const CloudSettings& settings) {
    settings.check();
    // Public, but no log line needs it: it names the project it opens.
    AppLog::instance().addSecret(settings.anonKey, true);
    // One auth client while anything holds it; its owners end it before the application ends.
    static std::weak_ptr<AuthClient> shared;
    std::shared_ptr<AuthClient> client = shared.lock();
    if (!client) {
        client = std::make_shared<AuthClient>(
            settings.projectUrl, settings.anonKey,
            [](const QString& secret) { AppLog::instance().addSecret(secret); });
        shared = client;
    }
    return client;
}

CloudSetup initializeCloud(const QProcessEnvironment& environment) {
    CloudSetup setup;
    try {
        const CloudSettings settings = CloudSettings::fromBuild(environment);
        setup.auth = std::make_shared<SupabaseAuthPort>(SupabaseConfig::initialize(settings));
        // A port made before a later failure is complete and stays.
        setup.seats = std::make_shared<HttpSeatClient>(settings.seatBaseUrl(), settings.anonKey);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Supabase init failed (Account section disabled): %1")
                                  .arg(errorText(std::current_exception()));
    }
    return setup;
}
