// Everything the program sets on Qt once, before the first window.
#pragma once

#include "runtime/catalogue.h"
#include "runtime/qt/startup/desktop_buses.h"

#include <memory>
#include <string>
#include <thread>

namespace veltrano::qt {

// Makes a fatal error of Qt's message on standard error, below `headline`
// when there is one, and exit status 1, instead of an abort with a core dump.
// Until platformStarted() Qt's other messages are held back, to follow the
// headline should Qt fail: it warns of a platform plugin it cannot find or
// load before its fatal message, and the user is to read the headline first.
void installFatalHandler(std::string headline = {});

// Lets the messages held back since installFatalHandler() through, in their
// order, and every later one at once.
void platformStarted();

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

// The font substitutions, the catalogue's default font and icons, a fixed
// style, menu bars kept in their windows and the catalogue's title as the
// application's name for the window system (its window class); no display
// name, so Qt appends nothing to window titles.
void configureApplication(const Catalogue &catalogue);

}  // namespace veltrano::qt
