/*
 * Rethrows a stored exception to find its type and return its text, with a fixed text for unknown
 * types.
 */
#include "base/errors.h"

QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const TextError& e) {
        return e.text();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
