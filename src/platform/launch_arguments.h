#pragma once

#include <QStringList>
#include <functional>

// Whether the application was opened to run out of sight: "--background" among the arguments,
// else the native side's answer when there is one. Any failure of the native side gives false.
bool launchedInBackground(const QStringList& arguments,
                          const std::function<bool()>& askNative = {});
