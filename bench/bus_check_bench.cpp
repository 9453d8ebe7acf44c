// The start-up's look at the desktop's buses, timed as the program makes it:
// on the session bus and accessibility bus of this process's environment
// (run.sh starts both, with accessibility on, inside dbus-run-session).
// The session side is what the start waits on; the accessibility side runs
// while Qt makes its application object.
//
//   bus_check_bench [ROUNDS]
#include "runtime/qt/startup/desktop_buses.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using veltrano::qt::AccessibilityBus;
using veltrano::qt::BusCheck;
using Clock = BusCheck::Clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Its median.
double print(const char *what, std::vector<double> &times)
{
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("  %-36s min %.3f  median %.3f  max %.3f ms\n", what, times.front(), median,
                times.back());
    return median;
}

// The median the hand-written check took before the check spoke through
// sd-bus.
constexpr double kTargetMs = 0.6;

}  // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const char *session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (session == nullptr || *session == '\0') {
        std::fprintf(stderr, "bus_check_bench: no session bus in the environment\n");
        return 1;
    }
    std::vector<double> sessionSide, whole;
    int joined = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        BusCheck check(session, "", start + std::chrono::milliseconds(200),
                       start + std::chrono::milliseconds(500));
        const auto checked = Clock::now();
        const AccessibilityBus a11y = check.accessibility();
        const auto end = Clock::now();
        if (check.sessionBus().empty()) {
            std::fprintf(stderr, "bus_check_bench: the session bus did not answer\n");
            return 1;
        }
        joined += a11y.verdict == AccessibilityBus::Verdict::LeaveToQt ? 1 : 0;
        sessionSide.push_back(ms(checked - start));
        whole.push_back(ms(end - start));
    }
    std::printf("Bus check, %d rounds (accessibility bus found answering in %d)\n", rounds, joined);
    print("session side (the start waits)", sessionSide);
    const double median = print("both sides", whole);
    std::printf("  target: both sides' median at most %.1f ms: %s\n", kTargetMs,
                median <= kTargetMs ? "met" : "MISSED");
    return joined == rounds ? 0 : 1;
}
