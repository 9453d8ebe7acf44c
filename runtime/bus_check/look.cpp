#include "runtime/bus_check/look.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace veltrano::bus_check {

namespace {

// Where the child's end of the pipe is put, every other descriptor closed:
// nothing the program had open is the child's to touch.
constexpr int kReportFd = 3;

bool writeAll(int fd, const std::string &text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

[[noreturn]] void runChild(const Question &q, int out, pid_t parent)
{
    // Gone with the program, should the program go first.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(0);
    if (out != kReportFd) {
        ::dup2(out, kReportFd);
        ::close(out);
    }
    ::fcntl(kReportFd, F_SETFD, FD_CLOEXEC);
    ::close_range(kReportFd + 1, ~0U, 0);
    converse(q, [](const std::string &line) {
        if (!writeAll(kReportFd, line))
            ::_exit(0);
    });
    // Nothing of the program's runs on the way out: no handler, no
    // destructor, no buffer written.
    ::_exit(0);
}

}  // namespace

Look::Look(Question question) : question_(std::move(question))
{
    if (question_.session.empty() && question_.accessibility.empty())
        return;
    asked_ = true;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    const pid_t parent = ::getpid();
    child_ = ::fork();
    if (child_ == 0) {
        ::close(ends[0]);
        runChild(question_, ends[1], parent);
    }
    ::close(ends[1]);
    if (child_ < 0) {
        ::close(ends[0]);
        return;
    }
    pipe_ = ends[0];
}

Look::~Look() { end(); }

template <class Said>
void Look::readUntil(Clock::time_point deadline, const Said &said)
{
    while (pipe_ >= 0 && !said()) {
        const auto now = Clock::now();
        if (now >= deadline)
            return;
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        pollfd p{pipe_, POLLIN, 0};
        const int r = ::poll(&p, 1, int(ms));
        if (r < 0 && errno != EINTR)
            return;
        if (r <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(pipe_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || heard_.size() + std::size_t(n) > kMaxReportBytes) {
            // The child is gone, or says more than any report holds.
            end();
            return;
        }
        heard_.append(buffer, std::size_t(n));
        report_ = readReport(heard_, question_.session.size());
    }
}

std::optional<std::string> Look::sessionBus()
{
    readUntil(question_.sessionDeadline + kSayingTime, [&] { return report_.session.has_value(); });
    const std::optional<std::size_t> entry = report_.session.value_or(std::nullopt);
    if (!entry)
        return std::nullopt;
    return question_.session[*entry];
}

AccessibilityVerdict Look::accessibility()
{
    if (!asked_)
        return {Accessibility::Off, {}};
    // Without a session verdict there is no session bus to find the
    // accessibility bus through, and a look that did not get past the
    // session side in time is not going to.
    if (!report_.session && question_.accessibility.empty()) {
        end();
        return {};
    }
    readUntil(question_.accessibilityDeadline + kSayingTime,
              [&] { return report_.accessibility.has_value(); });
    end();
    return report_.accessibility.value_or(AccessibilityVerdict{});
}

void Look::end()
{
    if (pipe_ >= 0) {
        ::close(pipe_);
        pipe_ = -1;
    }
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }
}

}  // namespace veltrano::bus_check
