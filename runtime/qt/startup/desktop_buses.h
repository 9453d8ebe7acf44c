// Whether the desktop's session bus and accessibility bus answer, found out
// as Qt starts and within a deadline of the program's own. Qt and libdbus
// wait on these buses without a time-out, so a bus that accepts a connection
// and then stays silent would stop the program before its first window; this
// probe speaks the D-Bus wire protocol itself, on non-blocking sockets.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace veltrano::qt {

class Link;

// The session bus is probed as this is made; the accessibility side, which
// Qt asks only later, by accessibilityAnswers(), which may run on another
// thread while Qt starts.
class BusProbe {
public:
    // `sessionAddress` and `accessibilityAddress` as DBUS_SESSION_BUS_ADDRESS
    // and AT_SPI_BUS_ADDRESS give them (empty: unset). Nothing waits past
    // `deadline`, whatever the peers do.
    BusProbe(const std::string &sessionAddress, std::string accessibilityAddress,
             std::chrono::steady_clock::time_point deadline);
    ~BusProbe();
    BusProbe(const BusProbe &) = delete;
    BusProbe &operator=(const BusProbe &) = delete;

    // The session bus address names only transports the probe does not
    // speak (tcp, launchd...): nothing is known of it.
    bool unknownTransport() const { return unknownTransport_; }
    // It completed authentication and answered Hello and whether
    // org.a11y.Bus has an owner.
    bool sessionAnswers() const { return sessionAnswers_; }
    // org.a11y.Bus has an owner, or AT_SPI_BUS_ADDRESS names the
    // accessibility bus outright.
    bool accessibilityPresent() const { return accessibilityPresent_; }
    // org.a11y.Bus gave its org.a11y.Status properties and its address,
    // and, where the status says accessibility is on, the bus at that
    // address authenticated, answered Hello, and carried an answer from the
    // registry (or the bus's word that no registry runs yet). Call once.
    bool accessibilityAnswers();

private:
    std::unique_ptr<Link> session_;
    std::string accessibilityAddress_;
    std::chrono::steady_clock::time_point deadline_;
    std::uint32_t enabled_ = 0, reader_ = 0, address_ = 0;
    bool unknownTransport_ = false, sessionAnswers_ = false, accessibilityPresent_ = false;
};

}  // namespace veltrano::qt
