// Starting and stopping the programs a benchmark times, and reading their
// memory from /proc.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace veltrano::bench {

// Starts the program with the probe's environment, its standard output
// thrown away; 0 on failure.
pid_t startProgram(const std::vector<std::string> &argv);

// A "kB" field of /proc/PID/status (VmHWM, VmRSS...).
std::optional<long> statusKilobytes(pid_t pid, const char *field);

// Whether the process has ended; reaps it if so.
bool hasEnded(pid_t pid);

// Freezes the process, so what /proc says about it stays as it was.
void freezeProgram(pid_t pid);
void resumeProgram(pid_t pid);
// Kills the process and reaps it.
void killProgram(pid_t pid);

} // namespace veltrano::bench
