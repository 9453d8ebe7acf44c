// startup_bench FLOOR PROGRAM [ROUNDS]
//
// Starts the floor and the program by turns under one X server, ROUNDS times
// each, and reports the time from start to the first window on screen and the
// peak resident memory then, with the program's medians over the floor's.
// The turns alternate which goes first, so a drift of the machine's load
// falls on both alike.
#include "start_up.h"
#include "stats.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace veltrano::bench;

struct Subject {
    const char *name;
    std::vector<std::string> argv;
    std::string title;
    std::vector<double> milliseconds{};
    std::vector<double> megabytes{};
    int failures = 0;
};

bool runOnce(XProbe &probe, Subject &subject, bool keep)
{
    probe.settle(std::chrono::milliseconds(30), std::chrono::seconds(1));
    const std::optional<StartUp> s = startUntilDrawn(probe, subject.argv, subject.title);
    if (!s) {
        ++subject.failures;
        return false;
    }
    if (keep) {
        subject.milliseconds.push_back(s->milliseconds);
        subject.megabytes.push_back(double(s->peakKilobytes) / 1024.0);
    }
    endProgram(probe, *s);
    return true;
}

void printRow(const char *what, const Summary &s)
{
    std::printf("  %-28s %8.1f %8.1f %8.1f\n", what, s.median, s.min, s.max);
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
    Subject floor{.name = "floor", .argv = {argv[1]}, .title = "Floor"};
    Subject program{.name = "veltrano", .argv = {argv[2]}, .title = "Disclaimer"};

    // One start of each first, unrecorded: the files are in the page cache
    // for every recorded one.
    runOnce(probe, floor, false);
    runOnce(probe, program, false);
    for (int r = 0; r < rounds; ++r) {
        Subject &first = r % 2 ? program : floor;
        Subject &second = r % 2 ? floor : program;
        runOnce(probe, first, true);
        runOnce(probe, second, true);
    }

    std::printf("Start-up: from start to the first window on screen (%d rounds)\n", rounds);
    std::printf("  %-28s %8s %8s %8s\n", "", "median", "min", "max");
    const Summary floorTime = summarize(floor.milliseconds);
    const Summary programTime = summarize(program.milliseconds);
    const Summary floorMemory = summarize(floor.megabytes);
    const Summary programMemory = summarize(program.megabytes);
    printRow("floor, ms", floorTime);
    printRow("veltrano (notice), ms", programTime);
    printRow("floor, peak RSS MB", floorMemory);
    printRow("veltrano, peak RSS MB", programMemory);
    const double timeRatio = programTime.median / floorTime.median;
    const double memoryRatio = programMemory.median / floorMemory.median;
    std::printf("  ratio of medians, time        %.2fx  (target at most 1.10x) %s\n", timeRatio,
                timeRatio <= 1.10 ? "met" : "MISSED");
    std::printf("  ratio of medians, peak RSS    %.2fx  (target at most 1.10x) %s\n", memoryRatio,
                memoryRatio <= 1.10 ? "met" : "MISSED");
    if (floor.failures + program.failures > 0)
        std::printf("  starts without a window in time: floor %d, veltrano %d\n", floor.failures,
                    program.failures);
    const bool complete = floorTime.count == std::size_t(rounds) &&
                          programTime.count == std::size_t(rounds);
    return complete ? 0 : 1;
}
