// What the auth service's refusals mean to the sign-in: every refusal maps to one failure kind,
// a rate limit always wins, and a wait to show is a whole number of seconds within what the app
// counts down. Input: a byte (bit 0: while verifying a code), then the refusal's status, code
// and message, separated by NUL bytes.

#include "auth/auth_client.h"
#include "auth/supabase_auth_port.h"
#include "fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool verifying = data[0] & 1;
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)).split('\0');
    const QString status = QString::fromUtf8(parts.value(0));
    const QString code = QString::fromUtf8(parts.value(1));
    const QString message = QString::fromUtf8(parts.value(2));

    const std::exception_ptr mapped = SupabaseAuthPort::mapFailure(
        std::make_exception_ptr(AuthApiError(message, status, code)), verifying);
    try {
        std::rethrow_exception(mapped);
    } catch (const AuthFailure& failure) {
        const bool rateLimited =
            status == QStringLiteral("429") || code.contains(QStringLiteral("rate_limit")) ||
            message.toLower().contains(QStringLiteral("only request this after"));
        require((failure.kind() == AuthFailureKind::resendWait) == rateLimited,
                "a rate limit, and only a rate limit, asks to wait", failure.text());
        require(failure.waitSeconds().has_value() == rateLimited, "only a wait carries its seconds",
                failure.text());
        if (const std::optional<int> wait = failure.waitSeconds())
            require(*wait >= 0 && *wait <= longestResendWaitS,
                    "a wait is held to what the app counts down", failure.text());
        if (!verifying)
            require(failure.kind() != AuthFailureKind::badCode,
                    "a code can be wrong only while verifying", failure.text());
    } catch (...) {
        require(false, "every refusal of the auth service is mapped", message);
    }
    return 0;
}
