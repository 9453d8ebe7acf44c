// The desktop's services kept from holding up the start.
#pragma once

#include "runtime/qt/startup/desktop_buses.h"

#include <memory>
#include <thread>

namespace veltrano::qt {

// Keeps Qt away from the desktop services it would wait on without a
// time-out, and from making a runtime folder of its own, through this
// process's environment. Made before the application object, which may
// connect to the session bus: that is checked here, and Qt is handed only
// an address that answered. The accessibility side, which Qt asks only on
// the first accessibility update, is checked while the application object
// is made; settle() is called after that and before the first window.
class ServiceGuard {
public:
    ServiceGuard();
    ~ServiceGuard();
    ServiceGuard(const ServiceGuard &) = delete;
    ServiceGuard &operator=(const ServiceGuard &) = delete;
    void settle();

private:
    std::unique_ptr<BusCheck> check_;
    std::thread accessibilityCheck_;
    AccessibilityBus accessibility_;
};

}  // namespace veltrano::qt
