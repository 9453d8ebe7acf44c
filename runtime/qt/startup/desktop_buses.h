// Whether the desktop's session bus and accessibility bus answer, found out
// as Qt starts and within deadlines of the program's own. Qt and libdbus
// wait on these buses without a time-out, so a bus that accepts a connection
// and then stays silent would stop the program before its first window. The
// check speaks to them through sd-bus, which connects, authenticates and
// calls without blocking, driven here against one deadline per side.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::qt {

// The entries of a D-Bus address list that the check can try, in the list's
// order: `unix:` and `tcp:` ones. Any other transport is left out, never to
// reach Qt: `unixexec:` would run a command just to be checked, `autolaunch:`
// and the like would start a bus, and the rest are for servers.
std::vector<std::string> checkableEntries(std::string_view addressList);

// The session bus where $XDG_RUNTIME_DIR holds one of this user's, as
// libdbus looks for it (empty: none).
std::string runtimeFolderBus(std::string_view runtimeFolder);

class Link;
struct Answer;

// What the accessibility side found, for Qt's AT-SPI bridge.
struct AccessibilityBus {
    enum class Verdict {
        // Nothing to hold Qt up: accessibility is off, or the bus Qt would
        // find by itself is the one entry that answered.
        LeaveToQt,
        // The address Qt would find lists more than `address`, the entry
        // that answered: that is the bus to join.
        Use,
        // Silent: the bridge is to have no bus this run.
        None,
    };
    Verdict verdict = Verdict::LeaveToQt;
    std::string address;
};

// The session side is checked as this is made; the accessibility side,
// which Qt asks only later, by accessibility(), which may run on another
// thread while Qt starts.
class BusCheck {
public:
    using Clock = std::chrono::steady_clock;

    // `sessionAddress` and `accessibilityAddress` as the environment gives
    // them (empty: unset). Nothing waits past `sessionDeadline` here, nor
    // past `accessibilityDeadline` in accessibility(), whatever the peers
    // send, however much and however fast.
    BusCheck(const std::string &sessionAddress, std::string accessibilityAddress,
             Clock::time_point sessionDeadline, Clock::time_point accessibilityDeadline);
    ~BusCheck();
    BusCheck(const BusCheck &) = delete;
    BusCheck &operator=(const BusCheck &) = delete;

    // The one entry of the session address list that authenticated and
    // answered Hello and a question to the bus; empty: none did.
    const std::string &sessionBus() const { return sessionBus_; }

    // Whether Qt's bridge may join the accessibility bus, and where. Call
    // once; every connection of the check is closed when it returns.
    AccessibilityBus accessibility();

private:
    std::string accessibilityAddress_;
    Clock::time_point accessibilityDeadline_;
    std::string sessionBus_;
    // The session connection while org.a11y.Bus's answers are still coming,
    // and those answers, which it holds.
    std::unique_ptr<Link> session_;
    const Answer *enabled_ = nullptr, *reader_ = nullptr, *address_ = nullptr;
};

}  // namespace veltrano::qt
