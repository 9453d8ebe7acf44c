#include "x_session.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

int endRequests[2] = {-1, -1};

// With `--x-session`, the X server and window manager every test here works
// in, for a test in another language: the display's name once the window
// manager frames new windows, then nothing until standard input closes or the
// process is asked to end, when both go. The request to end may come while
// the session is still starting, so it waits in a pipe until then.
int serveXSession(int argc, char **argv)
{
    if (pipe2(endRequests, O_CLOEXEC) != 0)
        return 1;
    struct sigaction onEnd {};
    onEnd.sa_handler = [](int) { (void)!write(endRequests[1], "x", 1); };
    sigaction(SIGTERM, &onEnd, nullptr);
    sigaction(SIGINT, &onEnd, nullptr);
    QCoreApplication app(argc, argv);
    const veltrano::e2e::XSession x;
    if (!x.ok()) {
        std::cerr << x.problem() << std::endl;
        return 1;
    }
    std::cout << x.display().toStdString() << std::endl;
    char buffer[256];
    for (;;) {
        pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {endRequests[0], POLLIN, 0}};
        const int ready = poll(watched, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || watched[1].revents != 0)
            break;
        if (watched[0].revents != 0 && read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            break;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--x-session") == 0)
        return serveXSession(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
