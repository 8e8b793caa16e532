#pragma once

// Whether the desktop asks applications not to animate.
bool animationsDisabled();
