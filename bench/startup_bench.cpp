// startup_bench FLOOR PROGRAM [ROUNDS]
//
// Starts the floor, the floor with text, and the program by turns under one X
// server, ROUNDS times each, and reports the time from start to the first
// window on screen and the peak resident memory then, with the program's
// medians over the floor's. Each round starts with a different one of the
// three, so a drift of the machine's load falls on all alike.
//
// The floor with text (FLOOR --text) is the floor with one label in its
// window: what Qt costs before it can draw any text, which the bare floor
// never does and the program's notice must.
//
// After each recorded start the program's notice is closed with the window
// manager's close request, and the time until the main window is on screen
// is reported too: what the program does after the notice shows up there.
#include "start_up.h"
#include "stats.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace veltrano::bench;

struct Subject {
    const char *name;
    std::vector<std::string> argv;
    std::string title;
    std::string next{};  // the window the first one gives way to, if timed
    std::vector<double> milliseconds{};
    std::vector<double> nextMilliseconds{};
    std::vector<double> megabytes{};
    int failures = 0;
};

// One start, made again once if the first one was not seen (a window the
// probe saw only once it was mapped already is not timed).
void runOnce(XProbe &probe, Subject &subject, bool keep)
{
    std::optional<StartUp> s;
    for (int attempt = 0; attempt < 2 && !s; ++attempt) {
        probe.settle(std::chrono::milliseconds(30), std::chrono::seconds(1));
        s = startUntilDrawn(probe, subject.argv, subject.title);
    }
    if (!s) {
        ++subject.failures;
        return;
    }
    if (keep) {
        subject.milliseconds.push_back(s->milliseconds);
        subject.megabytes.push_back(double(s->peakKilobytes) / 1024.0);
    }
    if (keep && !subject.next.empty()) {
        probe.settle(std::chrono::milliseconds(30), std::chrono::seconds(1));
        const Clock::time_point closed = Clock::now();
        probe.requestClose(s->window);
        const WatchedWindow *next = nullptr;
        if (probe.waitUntil(
                [&] { return (next = probe.drawnWindow(subject.next, s->pid, closed)) != nullptr; },
                closed + std::chrono::seconds(5))) {
            if (!next->seenLate)
                subject.nextMilliseconds.push_back(millisecondsBetween(closed, *next->drawnAt));
        } else {
            ++subject.failures;
        }
    }
    endProgram(probe, *s);
}

void printRow(const std::string &what, const Summary &s)
{
    std::printf("  %-30s %8.1f %8.1f %8.1f\n", what.c_str(), s.median, s.min, s.max);
}

void printVerdict(const char *what, double ratio, double target)
{
    std::printf("  %-44s %.2fx  (target at most %.2fx) %s\n", what, ratio, target,
                ratio <= target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench FLOOR PROGRAM [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 25;
    XProbe probe;
    if (!probe.ok()) {
        std::fprintf(stderr, "startup_bench: %s\n", probe.error().c_str());
        return 1;
    }
    std::array<Subject, 3> subjects{{
        {.name = "floor", .argv = {argv[1]}, .title = "Floor"},
        {.name = "floor with text", .argv = {argv[1], "--text"}, .title = "Floor"},
        {.name = "veltrano (notice)",
         .argv = {argv[2]},
         .title = "Disclaimer",
         .next = "Veltrano DR-2"},
    }};

    // One start of each first, unrecorded: the files are in the page cache
    // for every recorded one.
    for (Subject &s : subjects)
        runOnce(probe, s, false);
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < subjects.size(); ++i)
            runOnce(probe, subjects[(std::size_t(r) + i) % subjects.size()], true);
    }

    std::printf("Start-up: from start to the first window on screen (%d rounds)\n", rounds);
    std::printf("  %-30s %8s %8s %8s\n", "", "median", "min", "max");
    for (const Subject &s : subjects)
        printRow(std::string(s.name) + ", ms", summarize(s.milliseconds));
    for (const Subject &s : subjects)
        printRow(std::string(s.name) + ", peak RSS MB", summarize(s.megabytes));
    printRow("notice closed to Form1, ms", summarize(subjects[2].nextMilliseconds));
    const double floorTime = summarize(subjects[0].milliseconds).median;
    const double floorMemory = summarize(subjects[0].megabytes).median;
    const double textTime = summarize(subjects[1].milliseconds).median;
    const double textMemory = summarize(subjects[1].megabytes).median;
    const double time = summarize(subjects[2].milliseconds).median;
    const double memory = summarize(subjects[2].megabytes).median;
    std::printf("  floor with text over the floor: time %.2fx, peak RSS %.2fx\n",
                textTime / floorTime, textMemory / floorMemory);
    std::printf("  ratios of medians:\n");
    printVerdict("time, veltrano over the floor with text", time / textTime, 1.05);
    printVerdict("time, veltrano over the floor", time / floorTime, 1.30);
    printVerdict("peak RSS, veltrano over the floor with text", memory / textMemory, 1.03);
    std::printf("  %-44s %.2fx\n", "peak RSS, veltrano over the floor", memory / floorMemory);
    bool complete = true;
    for (const Subject &s : subjects) {
        if (s.failures > 0)
            std::printf("  %s: %d starts without a window in time\n", s.name, s.failures);
        complete = complete && s.milliseconds.size() == std::size_t(rounds);
    }
    return complete ? 0 : 1;
}
