#include "platform/launch_arguments.h"

bool launchedInBackground(const QStringList& arguments, const std::function<bool()>& askNative) {
    if (arguments.contains(QStringLiteral("--background")))
        return true;
    if (!askNative)
        return false;
    try {
        return askNative();
    } catch (...) {
        return false;
    }
}
