// startup_bench FLOOR PROGRAM [ROUNDS [FONTS_CONF]]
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
//
// With FONTS_CONF, a fontconfig file that offers a desktop's thousands of
// faces, the floor with text and the program are started with it as well,
// in the same rounds, and judged against the floor with text there and
// against the program's own start with the machine's fonts.
#include "start_up.h"
#include "stats.h"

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
    std::vector<std::string> environment{};
    std::string next{};  // the window the first one gives way to, if timed
    std::string nextName{};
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
        s = startUntilDrawn(probe, subject.argv, subject.title, subject.environment);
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
    std::printf("  %-36s %8.1f %8.1f %8.1f\n", what.c_str(), s.median, s.min, s.max);
}

void printVerdict(const char *what, double ratio, double target)
{
    std::printf("  %-50s %.2fx  (target at most %.2fx) %s\n", what, ratio, target,
                ratio <= target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench FLOOR PROGRAM [ROUNDS [FONTS_CONF]]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 25;
    const std::string manyFonts = argc > 4 ? argv[4] : "";
    XProbe probe;
    if (!probe.ok()) {
        std::fprintf(stderr, "startup_bench: %s\n", probe.error().c_str());
        return 1;
    }
    std::vector<Subject> subjects{
        {.name = "floor", .argv = {argv[1]}, .title = "Floor"},
        {.name = "floor with text", .argv = {argv[1], "--text"}, .title = "Floor"},
        {.name = "veltrano (notice)",
         .argv = {argv[2]},
         .title = "Disclaimer",
         .next = "Veltrano DR-2",
         .nextName = "notice closed to Form1"},
    };
    if (!manyFonts.empty()) {
        const std::vector<std::string> environment{"FONTCONFIG_FILE=" + manyFonts};
        Subject text = subjects[1], program = subjects[2];
        text.name = "floor with text, many faces";
        program.name = "veltrano (notice), many faces";
        program.nextName += ", many faces";
        text.environment = program.environment = environment;
        // Each start follows the one before it in the round, whose process
        // is still being torn down: the program with many faces follows its
        // start with the machine's, as that one follows the floor with text,
        // and not the floor with text's heavier start with many faces.
        subjects.push_back(program);
        subjects.push_back(text);
    }

    // One start of each first, unrecorded: the files are in the page cache
    // for every recorded one.
    for (Subject &s : subjects)
        runOnce(probe, s, false);
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < subjects.size(); ++i)
            runOnce(probe, subjects[(std::size_t(r) + i) % subjects.size()], true);
    }

    std::printf("Start-up: from start to the first window on screen (%d rounds)\n", rounds);
    std::printf("  %-36s %8s %8s %8s\n", "", "median", "min", "max");
    for (const Subject &s : subjects)
        printRow(std::string(s.name) + ", ms", summarize(s.milliseconds));
    for (const Subject &s : subjects)
        printRow(std::string(s.name) + ", peak RSS MB", summarize(s.megabytes));
    for (const Subject &s : subjects) {
        if (!s.next.empty())
            printRow(s.nextName + ", ms", summarize(s.nextMilliseconds));
    }
    const auto time = [&](std::size_t i) { return summarize(subjects[i].milliseconds).median; };
    const auto memory = [&](std::size_t i) { return summarize(subjects[i].megabytes).median; };
    std::printf("  floor with text over the floor: time %.2fx, peak RSS %.2fx\n", time(1) / time(0),
                memory(1) / memory(0));
    std::printf("  ratios of medians:\n");
    printVerdict("time, veltrano over the floor with text", time(2) / time(1), 1.05);
    printVerdict("time, veltrano over the floor", time(2) / time(0), 1.30);
    printVerdict("peak RSS, veltrano over the floor with text", memory(2) / memory(1), 1.03);
    std::printf("  %-50s %.2fx\n", "peak RSS, veltrano over the floor", memory(2) / memory(0));
    if (!manyFonts.empty()) {
        // Qt's cost grows with every face offered; the program's must not.
        const std::size_t program = 3, text = 4;  // as pushed above
        printVerdict("many faces: time, veltrano over the floor with text",
                     time(program) / time(text), 0.75);
        printVerdict("many faces: time, veltrano over its own with the machine's",
                     time(program) / time(2), 1.10);
        printVerdict("many faces: peak RSS, veltrano over the floor with text",
                     memory(program) / memory(text), 1.00);
    }
    bool complete = true;
    for (const Subject &s : subjects) {
        if (s.failures > 0)
            std::printf("  %s: %d starts without a window in time\n", s.name, s.failures);
        complete = complete && s.milliseconds.size() == std::size_t(rounds);
    }
    return complete ? 0 : 1;
}
