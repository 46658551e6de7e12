#pragma once

#include <cstdint>
#include <memory>

#include "platform/Screen.h"

// Wraps a screen so that the user seems to close the window during the event pump of the
// given pass: that pass still runs to its end, and no further pass begins.
std::unique_ptr<Screen> CloseAfterPasses(std::unique_ptr<Screen> screen, int64_t passes);
