// Whether the desktop's session bus and accessibility bus answer, found out
// before Qt starts and within a deadline of the program's own. Qt and libdbus
// wait on these buses without a time-out, so a bus that accepts a connection
// and then stays silent would stop the program before its first window; this
// probe speaks the D-Bus wire protocol itself, on non-blocking sockets.
#pragma once

#include <chrono>
#include <string>

namespace veltrano::qt {

struct BusProbe {
    // The session bus address names only transports the probe does not speak
    // (tcp, launchd...): nothing is known, and Qt is left alone.
    bool unknownTransport = false;
    // The session bus completed authentication and answered Hello and a
    // question about the accessibility bus's name.
    bool sessionAnswers = false;
    std::string sessionAddress;  // the address probed
    // org.a11y.Bus has an owner on the session bus (or AT_SPI_BUS_ADDRESS
    // names the accessibility bus straight away).
    bool accessibilityPresent = false;
    // Its org.a11y.Status properties and its address were read, and, where
    // the status says accessibility is on, the bus at that address
    // authenticated, answered Hello, and carried an answer from the registry
    // (or the bus's word that no registry runs yet).
    bool accessibilityAnswers = false;
};

// `sessionAddress` and `accessibilityAddress` as DBUS_SESSION_BUS_ADDRESS
// and AT_SPI_BUS_ADDRESS give them (null: unset); without a session address
// the bus is looked for at `runtimeDir`/bus, as libdbus does. Returns by
// `deadline` whatever the peers do.
BusProbe probeBuses(const char *sessionAddress, const char *accessibilityAddress,
                    const char *runtimeDir, std::chrono::steady_clock::time_point deadline);

}  // namespace veltrano::qt
