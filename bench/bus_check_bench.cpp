// The start-up's look at the desktop's buses, timed as the program makes it,
// its process started, asked and ended: on the session bus and
// accessibility bus of this process's environment (run.sh starts both,
// with accessibility on, inside dbus-run-session). The session side is what
// the start waits on; the accessibility side runs while Qt makes its
// application object.
//
//   bus_check_bench [ROUNDS]
#include "runtime/bus_check/addresses.h"
#include "runtime/bus_check/look.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace bus_check = veltrano::bus_check;
using Clock = bus_check::Clock;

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

// The session side's median: what the start waits on, the look's process
// and the confirmation through libdbus included.
constexpr double kTargetMs = 1.0;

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
        bus_check::Look look({bus_check::checkableEntries(session), "",
                              start + std::chrono::milliseconds(200),
                              start + std::chrono::milliseconds(500)});
        const bool found = look.sessionBus().has_value();
        const auto checked = Clock::now();
        const bus_check::AccessibilityVerdict a11y = look.accessibility();
        const auto end = Clock::now();
        if (!found) {
            std::fprintf(stderr, "bus_check_bench: the session bus did not answer\n");
            return 1;
        }
        joined += a11y.kind == bus_check::Accessibility::Only ? 1 : 0;
        sessionSide.push_back(ms(checked - start));
        whole.push_back(ms(end - start));
    }
    std::printf("Bus check, %d rounds (accessibility bus found answering in %d)\n", rounds, joined);
    const double median = print("session side (the start waits)", sessionSide);
    print("both sides", whole);
    std::printf("  target: the session side's median at most %.1f ms: %s\n", kTargetMs,
                median <= kTargetMs ? "met" : "MISSED");
    return joined == rounds ? 0 : 1;
}
