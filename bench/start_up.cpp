#include "start_up.h"

#include "process.h"

namespace veltrano::bench {

std::optional<StartUp> startUntilDrawn(XProbe &probe, const std::vector<std::string> &argv,
                                       const std::string &title, Clock::duration timeout)
{
    const Clock::time_point start = Clock::now();
    StartUp s{.pid = startProgram(argv)};
    if (s.pid == 0)
        return std::nullopt;
    const WatchedWindow *seen = nullptr;
    bool ended = false;
    probe.waitUntil(
        [&] {
            seen = probe.drawnWindow(title, s.pid, start);
            ended = seen == nullptr && hasEnded(s.pid);
            return seen != nullptr || ended;
        },
        start + timeout);
    if (seen == nullptr) {
        if (!ended)
            killProgram(s.pid);
        return std::nullopt;
    }
    freezeProgram(s.pid);
    s.window = seen->id;
    s.milliseconds = millisecondsBetween(start, *seen->drawnAt);
    s.peakKilobytes = statusKilobytes(s.pid, "VmHWM").value_or(0);
    resumeProgram(s.pid);
    return s;
}

void endProgram(XProbe &probe, const StartUp &started)
{
    killProgram(started.pid);
    probe.waitUntil([&] { return probe.find(started.window) == nullptr; },
                    Clock::now() + std::chrono::seconds(3));
}

} // namespace veltrano::bench
