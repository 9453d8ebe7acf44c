// A listener for windows built without the form manager: the tests that
// look at a window alone need nothing to happen when it is clicked.
#pragma once

#include "runtime/window_system.h"

namespace veltrano::testing_support {

struct NoEvents final : WindowEvents {
    void clicked(const FormDef &, ControlId) override {}
    void closeRequested(const FormDef &) override {}
    void turnedTo(const FormDef &) override {}
};

}  // namespace veltrano::testing_support
