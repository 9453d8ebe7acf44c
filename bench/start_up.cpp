#include "start_up.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char **environ;

namespace veltrano::bench {

namespace {

// This process's environment with each NAME=value of `changes` in place of
// the variable of that name.
std::vector<std::string> environmentWith(const std::vector<std::string> &changes)
{
    std::vector<std::string> out;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const bool replaced =
            std::any_of(changes.begin(), changes.end(), [&](const std::string &c) {
                const std::size_t name = c.find('=') + 1;
                return entry.substr(0, name) == std::string_view(c).substr(0, name);
            });
        if (!replaced)
            out.emplace_back(entry);
    }
    out.insert(out.end(), changes.begin(), changes.end());
    return out;
}

std::vector<char *> pointers(const std::vector<std::string> &strings)
{
    std::vector<char *> out;
    for (const std::string &s : strings)
        out.push_back(const_cast<char *>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

pid_t spawn(const std::vector<std::string> &argv, char **envp)
{
    std::vector<char *> args = pointers(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

bool hasEnded(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void killAndReap(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

long statusKilobytes(pid_t pid, std::string_view field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stol(line.substr(field.size() + 1));
    }
    return 0;
}

std::optional<StartUp> startUntilDrawn(XProbe &probe, const std::vector<std::string> &argv,
                                       const std::string &title,
                                       const std::vector<std::string> &environment,
                                       Clock::duration timeout)
{
    const std::vector<std::string> variables = environmentWith(environment);
    std::vector<char *> envp = pointers(variables);
    const Clock::time_point start = Clock::now();
    StartUp s{.pid = spawn(argv, envp.data())};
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
    if (seen == nullptr || seen->seenLate) {
        if (!ended)
            killAndReap(s.pid);
        return std::nullopt;
    }
    // Frozen while /proc is read, so the peak is the one at this moment.
    ::kill(s.pid, SIGSTOP);
    s.window = seen->id;
    s.milliseconds = millisecondsBetween(start, *seen->drawnAt);
    s.peakKilobytes = statusKilobytes(s.pid, "VmHWM");
    ::kill(s.pid, SIGCONT);
    return s;
}

void endProgram(XProbe &probe, const StartUp &started)
{
    killAndReap(started.pid);
    probe.waitUntil([&] { return probe.find(started.window) == nullptr; },
                    Clock::now() + std::chrono::seconds(3));
}

}  // namespace veltrano::bench
