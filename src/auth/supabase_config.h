#pragma once

#include "auth/auth_client.h"
#include "auth/cloud_settings.h"

#include <QProcessEnvironment>
#include <memory>

class AuthPort;
class SeatClient;

// The cloud project's auth client, set up once for the life of the app.
class SupabaseConfig {
public:
    // Checks the settings, raising a TextError when they cannot be used, and makes the auth client
    // on the first call; later calls give that same client. Its tokens are registered with the
    // app log as secrets.
    static std::shared_ptr<AuthClient> initialize(const CloudSettings& settings);
};

// The cloud collaborators of the app state; both absent in a build without cloud sign-in.
struct CloudSetup {
    std::shared_ptr<AuthPort> auth;
    std::shared_ptr<SeatClient> seats;
};

// Start-up: the sign-in port and the seat client from the build's settings. A failure is
// printed to the debug output only, and the app goes on without the account features.
CloudSetup initializeCloud(const QProcessEnvironment& environment);
