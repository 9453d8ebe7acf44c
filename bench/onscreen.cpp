// onscreen TITLE COMMAND [ARGUMENT...]
//
// Starts the command and prints the wall time from its start until a window
// of it titled TITLE is on screen (mapped, exposed and drawn into), and its
// peak resident memory at that moment. The command is killed afterwards.
#include "start_up.h"

#include <cstdio>

int main(int argc, char **argv)
{
    using namespace veltrano::bench;
    if (argc < 3) {
        std::fprintf(stderr, "usage: onscreen TITLE COMMAND [ARGUMENT...]\n");
        return 2;
    }
    XProbe probe;
    if (!probe.ok()) {
        std::fprintf(stderr, "onscreen: %s\n", probe.error().c_str());
        return 1;
    }
    const std::optional<StartUp> s =
        startUntilDrawn(probe, std::vector<std::string>(argv + 2, argv + argc), argv[1]);
    if (!s) {
        std::fprintf(stderr,
                     "onscreen: no window \"%s\" drawn in time, or the command ended first\n",
                     argv[1]);
        return 1;
    }
    std::printf("on screen after %.1f ms, peak resident memory %.1f MB\n", s->milliseconds,
                double(s->peakKilobytes) / 1024.0);
    endProgram(probe, *s);
    return 0;
}
