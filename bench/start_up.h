// Starting a program and timing it until its first window is on screen.
#pragma once

#include "x_probe.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::bench {

struct StartUp {
    pid_t pid = 0;
    xcb_window_t window = 0;
    double milliseconds = 0;  // from the spawn to the window's first drawing
    long peakKilobytes = 0;   // VmHWM at that moment
};

// Starts `argv`, its standard output thrown away, and waits until a window of
// it titled `title` is drawn. The process is frozen the moment the window is
// seen, so its peak memory is read as it was then; it runs on afterwards.
// Nothing if the process ends first, on time-out, or if the probe saw the
// window only once it was mapped (the process killed). Each NAME=value of
// `environment` replaces that variable of this process's for it.
std::optional<StartUp> startUntilDrawn(XProbe &probe, const std::vector<std::string> &argv,
                                       const std::string &title,
                                       const std::vector<std::string> &environment = {},
                                       Clock::duration timeout = std::chrono::seconds(10));

// A field of /proc/PID/status given in kB ("VmRSS", "VmHWM"); 0 if absent.
long statusKilobytes(pid_t pid, std::string_view field);

// Kills the program and waits for its window to go.
void endProgram(XProbe &probe, const StartUp &started);

}  // namespace veltrano::bench
