// Included ahead of every file of a TESSIL_AS_MACOS build: the code takes its Mac branches while
// it compiles against this computer's Qt, so that a Mac-only fault shows without a Mac. Such a
// build is a compile check and nothing else.
#pragma once

#include <QtCore/qsystemdetection.h>

#undef Q_OS_LINUX
#define Q_OS_MACOS
