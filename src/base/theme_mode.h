#pragma once

// How the operator wants the app to look: following the desktop, or always light or dark.
enum class ThemeMode { system, light, dark };
