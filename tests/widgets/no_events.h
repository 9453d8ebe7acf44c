// A listener for windows built without the form manager: the tests that
// look at a window alone need nothing to happen when it is clicked.
#pragma once

#include "runtime/window_system.h"

namespace veltrano::testing_support {

struct NoEvents final : WindowEvents {
    void clicked(WindowHandle, ControlId) override {}
    void closeRequested(WindowHandle) override {}
    void turnedTo(WindowHandle) override {}
};

// What such a window reports as: no window system gave it a handle.
inline constexpr WindowHandle kAlone = 1;

}  // namespace veltrano::testing_support
