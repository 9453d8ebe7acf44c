// The desktop's services kept from holding up the start.
#pragma once

#include "runtime/bus_check/look.h"

namespace veltrano::qt {

// Keeps Qt away from the desktop services it would wait on without a
// time-out, and from making a runtime folder of its own, through this
// process's environment. Made before the application object and before any
// thread: it starts the look at the desktop's buses in a process of its
// own and waits for the session verdict, since Qt may connect to the
// session bus as the application object is made; Qt is handed only an
// address that answered. The accessibility verdict, which Qt needs only at
// the first accessibility update, comes while the application object is
// made: handAccessibilityBusToQt() takes it, after that and before the
// first window, and ends the look.
class ServiceGuard {
public:
    ServiceGuard();
    void handAccessibilityBusToQt();

private:
    bus_check::Look look_;
};

}  // namespace veltrano::qt
