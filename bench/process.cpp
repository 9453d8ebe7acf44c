/*
 * Takes a child process through its life: spawned by a PATH lookup, measured through /proc,
 * stopped and continued by signals, then killed or found ended. The pid from startProgram ties the
 * calls together, and once hasEnded has returned true the child is reaped, so that pid must not be
 * used again.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>

extern char **environ;

namespace veltrano::bench {

pid_t startProgram(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

std::optional<long> statusKilobytes(pid_t pid, const char *field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size()));
    }
    return std::nullopt;
}

bool hasEnded(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void freezeProgram(pid_t pid)
{
    kill(pid, SIGSTOP);
}

void resumeProgram(pid_t pid)
{
    kill(pid, SIGCONT);
}

void killProgram(pid_t pid)
{
    // startProgram gives 0 on failure, and kill would take 0 or a negative number as a process
    // group, so neither may reach it.
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

} // namespace veltrano::bench
